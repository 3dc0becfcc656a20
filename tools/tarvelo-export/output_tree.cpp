#include "output_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (mkdirat(dirFd, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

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
    if (faccessat(rootFd_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = "cannot write in " + outDir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int OutputTree::OpenDirectory(const std::string& outName, std::string& error) const {
    int fd = fcntl(rootFd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) error = std::string("cannot be written: ") + std::strerror(errno);
    size_t pos = 0;
    while (fd >= 0 && pos < outName.size()) {
        const size_t slash = outName.find('/', pos);
        const size_t end = slash == std::string::npos ? outName.size() : slash;
        const std::string name = outName.substr(pos, end - pos);
        pos = end + 1;
        if (!IsPlainName(name)) {
            error = "has no safe output name";
            close(fd);
            return -1;
        }
        const int fdNext = EnterDirectory(fd, name);
        if (fdNext < 0)
            error = "cannot be written in " + outDir_ + "/" + outName.substr(0, end) + ": " + Reason(fd, name, errno);
        close(fd);
        fd = fdNext;
    }
    return fd;
}
