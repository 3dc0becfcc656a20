/*
 * Writes the bytes to a partial file and renames it over the target, working relative to an open
 * directory descriptor so that both names stay in the same directory. ReplaceFile splits the path,
 * opens the parent and hands over to ReplaceFileAt, which creates, fills, closes and then renames.
 * The target is checked before the write by OpenReplaceableParent and again at the rename if
 * something is in the way.
 */
#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string PartialName(const std::string& name) { return "." + name + ".tarvelo-part"; }

// O_EXCL makes creation fail on an existing name, so an old partial file is never written into.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A new partial file; one already there is what a killed writer left, and is replaced.
int CreatePartial(int dirFd, const char* pszPartial) {
    const int fd = openat(dirFd, pszPartial, kCreateFlags, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
    if (unlinkat(dirFd, pszPartial, 0) != 0) return -1;
    return openat(dirFd, pszPartial, kCreateFlags, 0666);
}

// 0, or the errno of the first write that failed.
int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t cbDone = 0;
    while (cbDone < bytes.size()) {
        const ssize_t cb = write(fd, bytes.data() + cbDone, bytes.size() - cbDone);
        if (cb > 0)
            cbDone += static_cast<size_t>(cb);
        else if (cb == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    // A short write only advances cbDone, and EINTR repeats the call with the same range.
    return 0;
}

// Renames the partial file to name. The usual case, no file at name yet, takes one call.
bool MoveIntoPlace(int dirFd, const char* pszPartial, const std::string& name, std::string& error) {
    if (renameat2(dirFd, pszPartial, dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL: a file system without RENAME_NOREPLACE.
    if (errno != EEXIST && errno != EINVAL) {
        error = std::strerror(errno);
        return false;
    }
    // A plain rename would also replace a pipe or a device, so what stands at name is looked at
    // first.
    if (!IsReplaceable(dirFd, name, error)) return false;
    if (renameat(dirFd, pszPartial, dirFd, name.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}

}  // namespace

bool IsReplaceable(int dirFd, const std::string& name, std::string& error) {
    struct stat st;
    // The link itself is judged, not its target, so a dangling link counts as replaceable.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        error = std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
    error = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
    return false;
}

bool ReplaceFileAt(int dirFd, const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    const std::string partial = PartialName(name);
    const int fd = CreatePartial(dirFd, partial.c_str());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int err = WriteAll(fd, bytes);
    // Some file systems report a failed write only at close, so this must come before the rename.
    // An earlier write error is kept.
    if (close(fd) != 0 && err == 0) err = errno;
    if (err != 0) error = std::strerror(err);
    if (err == 0 && MoveIntoPlace(dirFd, partial.c_str(), name, error)) return true;
    // Reached after a failed write, close or rename, so the partial file does not stay behind.
    unlinkat(dirFd, partial.c_str(), 0);
    return false;
}

int OpenReplaceableParent(const std::string& path, std::string& error) {
    const size_t iSlash = path.rfind('/');
    const std::string dir = iSlash == std::string::npos ? "." : iSlash == 0 ? "/" : path.substr(0, iSlash);
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Without a slash iSlash is npos, and npos + 1 wraps to 0, which makes the whole path the
    // name.
    if (!IsReplaceable(dirFd, path.substr(iSlash + 1), error)) {
        close(dirFd);
        return -1;
    }
    return dirFd;
}

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    const std::string name = path.substr(path.rfind('/') + 1);
    // A path such as "out/" has to stop here: fstatat gives ENOENT for an empty name, which
    // IsReplaceable takes as a free one.
    if (name.empty()) {
        error = "no file name";
        return false;
    }
    const int dirFd = OpenReplaceableParent(path, error);
    if (dirFd < 0) return false;
    const bool fWritten = ReplaceFileAt(dirFd, name, bytes, error);
    close(dirFd);
    return fWritten;
}
