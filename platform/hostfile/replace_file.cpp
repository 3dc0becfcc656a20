#include "hostfile/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace hostfile {
namespace {

// Symbolic links followed to the file a name leads to.
constexpr int kLinksMax = 40;
// The most of the name that a temporary name repeats, so that it stays within NAME_MAX.
constexpr size_t kTempStemMax = 200;

bool Fail(ReplaceError& error, int errnum) {
    error.errnum = errnum;
    error.reason = std::strerror(errnum);
    return false;
}

bool Refuse(ReplaceError& error, const char* pszReason) {
    error.errnum = 0;
    error.reason = pszReason;
    return false;
}

// The refusal for what a name that is not a regular file or a link is.
bool RefuseKind(ReplaceError& error, mode_t mode) {
    return Refuse(error, S_ISDIR(mode) ? "it is a directory" : "it is not a regular file");
}

// The file a name leads to: the directory it lies in (dirFd, the caller's or owned), its name
// there, and the mode it has when it is there.
struct Place {
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() {
        if (ownedFd >= 0) close(ownedFd);
    }
    void Enter(int fd) {
        if (ownedFd >= 0) close(ownedFd);
        dirFd = ownedFd = fd;
    }

    int dirFd = -1;
    int ownedFd = -1;
    std::string name;
    bool fExists = false;
    mode_t mode = 0666;
};

bool FindFile(int dirFd, std::string name, Links links, Place& place, ReplaceError& error) {
    place.dirFd = dirFd;
    for (int cLinks = 0;; ++cLinks) {
        if (name.empty() || name == "." || name == "..") return Refuse(error, "it is a directory");
        struct stat st;
        if (fstatat(place.dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return Fail(error, errno);
            place.name = name;
            return true;
        }
        if (S_ISREG(st.st_mode)) {
            place.name = name;
            place.fExists = true;
            place.mode = st.st_mode & 0777;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) return RefuseKind(error, st.st_mode);
        if (links == Links::Refuse) return Refuse(error, "it is a symbolic link");
        if (cLinks == kLinksMax) return Fail(error, ELOOP);
        std::string target(PATH_MAX, '\0');
        const ssize_t cch = readlinkat(place.dirFd, name.c_str(), target.data(), target.size());
        if (cch < 0) return Fail(error, errno);
        if (static_cast<size_t>(cch) >= target.size()) return Fail(error, ENAMETOOLONG);
        target.resize(static_cast<size_t>(cch));
        // A target in another directory: that directory, opened from the link's own.
        if (const size_t iSlash = target.rfind('/'); iSlash != std::string::npos) {
            const std::string dir = iSlash == 0 ? "/" : target.substr(0, iSlash);
            const int fd = openat(place.dirFd, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return Fail(error, errno);
            place.Enter(fd);
            target.erase(0, iSlash + 1);
        }
        name = std::move(target);
    }
}

// A new file of a name no other writer uses, beside name: the process's id and a count.
int CreateTemp(int dirFd, const std::string& name, mode_t mode, std::string& temp) {
    static std::atomic<unsigned> cTemps{0};
    for (int cTries = 0; cTries < 100; ++cTries) {
        char szSuffix[48];
        std::snprintf(szSuffix, sizeof szSuffix, ".%ld-%u.tarvelo-part", static_cast<long>(getpid()),
                      cTemps.fetch_add(1, std::memory_order_relaxed));
        temp = "." + name.substr(0, kTempStemMax) + szSuffix;
        const int fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// 0, or the errno of the first write that failed.
int WriteAll(int fd, const unsigned char* pb, size_t cb) {
    while (cb > 0) {
        const ssize_t cbDone = write(fd, pb, cb);
        if (cbDone < 0 && errno == EINTR) continue;
        if (cbDone < 0) return errno;
        if (cbDone == 0) return EIO;
        pb += cbDone;
        cb -= static_cast<size_t>(cbDone);
    }
    return 0;
}

// Renames the temporary file to the place's name. A name that was free takes it only while it
// stays free; one that appeared meanwhile is replaced only when it is a regular file.
bool MoveIntoPlace(const Place& place, const std::string& temp, ReplaceError& error) {
    if (!place.fExists) {
        if (renameat2(place.dirFd, temp.c_str(), place.dirFd, place.name.c_str(), RENAME_NOREPLACE) == 0) return true;
        // EINVAL: a file system without RENAME_NOREPLACE.
        if (errno != EEXIST && errno != EINVAL) return Fail(error, errno);
        struct stat st;
        if (fstatat(place.dirFd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            return S_ISLNK(st.st_mode) ? Refuse(error, "it is a symbolic link") : RefuseKind(error, st.st_mode);
    }
    if (renameat(place.dirFd, temp.c_str(), place.dirFd, place.name.c_str()) == 0) return true;
    return Fail(error, errno);
}

}  // namespace

ReplaceTarget::~ReplaceTarget() {
    if (dirFd_ >= 0) close(dirFd_);
}

bool OpenReplaceTarget(const std::string& path, ReplaceTarget& target, ReplaceError& error) {
    const size_t iSlash = path.rfind('/');
    const std::string dir = iSlash == std::string::npos ? "." : iSlash == 0 ? "/" : path.substr(0, iSlash);
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Fail(error, errno);
    Place place;
    if (!FindFile(dirFd, path.substr(iSlash + 1), Links::Follow, place, error)) {
        close(dirFd);
        return false;
    }
    if (place.ownedFd >= 0) {
        close(dirFd);
        dirFd = std::exchange(place.ownedFd, -1);
    }
    if (target.dirFd_ >= 0) close(target.dirFd_);
    target.dirFd_ = dirFd;
    target.name_ = place.name;
    return true;
}

bool ReplaceFileAt(int dirFd, const std::string& name, const void* pb, size_t cb, const ReplaceOptions& options,
                   ReplaceError& error) {
    if (name.find('/') != std::string::npos) return Fail(error, EINVAL);
    Place place;
    if (!FindFile(dirFd, name, options.links, place, error)) return false;
    std::string temp;
    const int fd = CreateTemp(place.dirFd, place.name, place.mode, temp);
    if (fd < 0) return Fail(error, errno);
    // The umask may have narrowed the mode of the file replaced; a new file keeps what it gave.
    int err = place.fExists && fchmod(fd, place.mode) != 0 ? errno : 0;
    if (err == 0) err = WriteAll(fd, static_cast<const unsigned char*>(pb), cb);
    if (err == 0 && options.fSync && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 ? MoveIntoPlace(place, temp, error) : Fail(error, err)) return true;
    unlinkat(place.dirFd, temp.c_str(), 0);
    return false;
}

}  // namespace hostfile
