// Where the PNG files go: OUTDIR, opened once, and the directories under it, made and entered
// one component at a time without following symbolic links, so that no name and no link planted
// in OUTDIR leads a write outside it.
#ifndef TARVELO_TOOLS_EXPORT_OUTPUT_TREE_H
#define TARVELO_TOOLS_EXPORT_OUTPUT_TREE_H

#include <cstdint>
#include <string>
#include <vector>

// The parent directory that one thread entered last, kept open for its next file: the files of a
// directory follow one another, so each parent is made and entered once, not once per file.
class ParentDirectory {
public:
    ParentDirectory() = default;
    ~ParentDirectory();
    ParentDirectory(const ParentDirectory&) = delete;
    ParentDirectory& operator=(const ParentDirectory&) = delete;

private:
    friend class OutputTree;
    std::string outName_;  // "/"-separated under OUTDIR
    int fd_ = -1;
};

class OutputTree {
public:
    OutputTree() = default;
    ~OutputTree();
    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    // Makes outDir and its missing parents and checks that files can be made in it.
    bool Open(const std::string& outDir, std::string& error);

    // A descriptor of the directory outName ("/"-separated, "" for OUTDIR) under OUTDIR, made when
    // missing; the caller closes it. -1 with the reason in error when a component is not a plain
    // name or is not a directory of its own (a symbolic link included). The directory above it is
    // taken from parent when it is the one parent holds, and kept there for the next call.
    int OpenDirectory(const std::string& outName, ParentDirectory& parent, std::string& error) const;

private:
    // Makes and enters the component of outName from pos to end in dirFd: a new descriptor, or -1
    // with the reason in error.
    int EnterComponent(int dirFd, const std::string& outName, size_t pos, size_t end, std::string& error) const;

    std::string outDir_;
    int rootFd_ = -1;
};

#endif
