// Replacing a host file whole, so that it appears complete or not at all: the bytes go into a new
// file of a name of its own beside it, made with the mode of the file it replaces, which is then
// renamed over it. Two writers of the same name never share a temporary file; the last rename
// wins. A name that leads to anything but a regular file or nothing yet (a directory, a pipe, a
// device) is refused and stays as it is.
#ifndef TARVELO_HOSTFILE_REPLACE_FILE_H
#define TARVELO_HOSTFILE_REPLACE_FILE_H

#include <cstddef>
#include <string>

namespace hostfile {

// How a symbolic link at the name is taken: followed to the file it leads to, which is replaced
// in its own directory so that the link stays a link (a link to anything but a regular file or
// nothing yet is refused); or refused, for names in a tree the writer must not leave.
enum class Links { Follow, Refuse };

struct ReplaceOptions {
    Links links = Links::Follow;
    // The bytes reach the disk before the rename (for a file the user keeps, not a cache).
    bool fSync = false;
};

// Why a file was not replaced: the errno of the call that failed, or 0 when the name was refused
// for what it is; reason says it in words ("it is a directory", "No space left on device").
struct ReplaceError {
    int errnum = 0;
    std::string reason;
};

// The directory that a name leads to and the file's name in it, checked as ReplaceFileAt checks
// them; the directory is open while this lives.
class ReplaceTarget {
public:
    ReplaceTarget() = default;
    ReplaceTarget(const ReplaceTarget&) = delete;
    ReplaceTarget& operator=(const ReplaceTarget&) = delete;
    ~ReplaceTarget();

    int dirFd() const { return dirFd_; }
    const std::string& name() const { return name_; }

private:
    friend bool OpenReplaceTarget(const std::string&, ReplaceTarget&, ReplaceError&);
    int dirFd_ = -1;
    std::string name_;
};

// Opens the directory of the file that path leads to (links followed), before the bytes are made,
// so that an output that cannot be replaced fails first. FALSE with the reason.
bool OpenReplaceTarget(const std::string& path, ReplaceTarget& target, ReplaceError& error);

// Replaces name in the directory dirFd with the cb bytes at pb. FALSE with the reason; then no
// temporary file is left and whatever was at name stays.
bool ReplaceFileAt(int dirFd, const std::string& name, const void* pb, size_t cb, const ReplaceOptions& options,
                   ReplaceError& error);

}  // namespace hostfile

#endif
