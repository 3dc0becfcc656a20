/*
 * Makes the output directories and hands out descriptors for them. Open must succeed first, since
 * everything later is reached from the root descriptor it keeps. OpenDirectory splits an output
 * name into parent and leaf, enters the parent one component at a time unless the caller's
 * ParentDirectory already holds it, then enters the leaf. The tree itself is unchanged by this, so
 * threads can share it while each keeps its own parent.
 */
#include "output_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Why name in dirFd could not be entered: a link in the way says so, whatever errno says.
std::string Reason(int dirFd, const std::string& name, int err) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    return std::strerror(err);
}

// Makes name in dirFd when missing and opens it as a directory of its own.
int EnterDirectory(int dirFd, const std::string& name) {
    // EEXIST is no failure: another thread or an earlier run may have made the directory. If
    // something else has that name, the open below fails.
    if (mkdirat(dirFd, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

ParentDirectory::~ParentDirectory() {
    if (fd_ >= 0) close(fd_);
}

OutputTree::~OutputTree() {
    if (rootFd_ >= 0) close(rootFd_);
}

bool OutputTree::Open(const std::string& outDir, std::string& error) {
    // The parents are the user's own path: links in it are followed, as mkdir -p follows them.
    std::string path;
    size_t pos = 0;
    while (pos <= outDir.size()) {
        const size_t slash = outDir.find('/', pos);
        const size_t end = slash == std::string::npos ? outDir.size() : slash;
        path = outDir.substr(0, end);
        // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped.
        if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make " + path + ": " + std::strerror(errno);
            return false;
        }
        pos = end + 1;
    }
    outDir_ = outDir;
    rootFd_ = open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0) {
        error = "cannot open " + outDir + ": " + std::strerror(errno);
        return false;
    }
    // Checked with the effective ids, which are the ones that count when files are made.
    if (faccessat(rootFd_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = "cannot write in " + outDir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int OutputTree::EnterComponent(int dirFd, const std::string& outName, size_t pos, size_t end,
                               std::string& error) const {
    const std::string name = outName.substr(pos, end - pos);
    if (!IsPlainName(name)) {
        error = "has no safe output name";
        return -1;
    }
    const int fd = EnterDirectory(dirFd, name);
    if (fd < 0)
        error = "cannot be written in " + outDir_ + "/" + outName.substr(0, end) + ": " + Reason(dirFd, name, errno);
    return fd;
}

int OutputTree::OpenDirectory(const std::string& outName, ParentDirectory& parent, std::string& error) const {
    if (outName.empty()) {
        // A duplicate, because the caller closes what it gets and the root must stay open.
        const int fd = fcntl(rootFd_, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) error = std::string("cannot be written: ") + std::strerror(errno);
        return fd;
    }
    const size_t slash = outName.rfind('/');
    const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    const std::string parentName = outName.substr(0, leaf == 0 ? 0 : slash);
    // The descriptor is tested too: a fresh ParentDirectory has an empty name, which would match
    // the parent of "x.ico".
    if (parent.fd_ < 0 || parent.outName_ != parentName) {
        if (parent.fd_ >= 0) close(parent.fd_);
        parent.outName_ = parentName;
        // Cleared before the walk, so that after a failure the next call tries again instead of
        // using a closed descriptor.
        parent.fd_ = -1;
        int fd = rootFd_;
        // For "a/b/x.ico" the parent is "a/b": the rounds enter "a" (0 to 1) and "b" (2 to 3),
        // each closing the descriptor before it unless that is the root.
        for (size_t pos = 0; pos < parentName.size();) {
            const size_t end = std::min(parentName.find('/', pos), parentName.size());
            const int fdNext = EnterComponent(fd, outName, pos, end, error);
            if (fd != rootFd_) close(fd);
            if (fdNext < 0) return -1;
            fd = fdNext;
            pos = end + 1;
        }
        // With no parent components the root is duplicated, since ParentDirectory closes what it
        // holds.
        parent.fd_ = fd == rootFd_ ? fcntl(rootFd_, F_DUPFD_CLOEXEC, 0) : fd;
        if (parent.fd_ < 0) {
            error = std::string("cannot be written: ") + std::strerror(errno);
            return -1;
        }
    }
    return EnterComponent(parent.fd_, outName, leaf, outName.size(), error);
}
