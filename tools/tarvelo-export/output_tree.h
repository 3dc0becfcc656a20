// Where the PNG files go: OUTDIR, opened once, and the directories under it, made and entered
// one component at a time without following symbolic links, so that no name and no link planted
// in OUTDIR leads a write outside it.
#ifndef TARVELO_TOOLS_EXPORT_OUTPUT_TREE_H
#define TARVELO_TOOLS_EXPORT_OUTPUT_TREE_H

#include <cstdint>
#include <string>
#include <vector>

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
    // name or is not a directory of its own (a symbolic link included).
    int OpenDirectory(const std::string& outName, std::string& error) const;

private:
    std::string outDir_;
    int rootFd_ = -1;
};

#endif
