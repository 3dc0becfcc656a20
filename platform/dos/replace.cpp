// Host files written whole: the bytes go into a new file beside the one they replace, made with
// that file's mode, and are renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "bsedos.h"
#include "dos/drives.h"

namespace {

// Symbolic links followed to the file a name leads to.
constexpr int kLinksMax = 40;

// The file path leads to through its symbolic links, and its mode; *pfExists is false for a file
// not there yet. ERROR_ACCESS_DENIED when it leads to anything but a regular file or to nothing.
APIRET ResolveFile(std::string& path, mode_t* pmode, bool* pfExists) {
    for (int cLinks = 0;; ++cLinks) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return platform::dos::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
            *pmode = 0666;
            *pfExists = false;
            return NO_ERROR;
        }
        if (S_ISREG(st.st_mode)) {
            *pmode = st.st_mode & 07777;
            *pfExists = true;
            return NO_ERROR;
        }
        if (!S_ISLNK(st.st_mode) || cLinks == kLinksMax) return ERROR_ACCESS_DENIED;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t cch = readlink(path.c_str(), target.data(), target.size());
        if (cch < 0 || static_cast<size_t>(cch) >= target.size()) return ERROR_ACCESS_DENIED;
        target.resize(static_cast<size_t>(cch));
        path = target[0] == '/' ? target : path.substr(0, path.rfind('/') + 1) + target;
    }
}

bool WriteAll(int fd, const BYTE* pb, size_t cb) {
    while (cb > 0) {
        const ssize_t cbDone = write(fd, pb, cb);
        if (cbDone < 0 && errno == EINTR) continue;
        if (cbDone <= 0) return false;
        pb += cbDone;
        cb -= static_cast<size_t>(cbDone);
    }
    return true;
}

}  // namespace

APIRET DosReplaceHostFile(PCSZ pszHostPath, const void* pb, ULONG cb) {
    if (!pszHostPath || pszHostPath[0] != '/' || (!pb && cb != 0)) return ERROR_INVALID_PARAMETER;
    std::string path = pszHostPath;
    mode_t mode = 0;
    bool fExists = false;
    if (const APIRET rc = ResolveFile(path, &mode, &fExists)) return rc;

    // A name of its own beside the file ("x": never another's), made with the file's mode, so that
    // what it holds is never open to more than the file was.
    std::string temp;
    int fd = -1;
    for (int cTries = 0; fd < 0 && cTries < 8; ++cTries) {
        char szSuffix[32];
        std::snprintf(szSuffix, sizeof szSuffix, ".%d-%08x", static_cast<int>(getpid()),
                      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        temp = path + szSuffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return platform::dos::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    }
    if (fd < 0) return ERROR_ACCESS_DENIED;
    // The umask may have narrowed the mode the old file had; a new file keeps what it gave.
    bool fWritten =
        (!fExists || fchmod(fd, mode) == 0) && WriteAll(fd, static_cast<const BYTE*>(pb), cb) && fsync(fd) == 0;
    fWritten = close(fd) == 0 && fWritten;
    if (fWritten && rename(temp.c_str(), path.c_str()) == 0) return NO_ERROR;
    const int error = errno;
    unlink(temp.c_str());
    return platform::dos::ErrorFromErrno(error, ERROR_PATH_NOT_FOUND);
}
