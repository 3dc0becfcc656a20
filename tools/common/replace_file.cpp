#include "common/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

bool ReplaceFileAt(int dirFd, const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    static std::atomic<unsigned> cFiles{0};
    const std::string tempName = "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(cFiles++);
    const int fd = openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t cbDone = 0;
    int err = 0;
    while (cbDone < bytes.size() && err == 0) {
        const ssize_t cb = write(fd, bytes.data() + cbDone, bytes.size() - cbDone);
        if (cb > 0)
            cbDone += static_cast<size_t>(cb);
        else if (cb == 0 || errno != EINTR)
            err = cb == 0 ? EIO : errno;
    }
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0) err = errno;
    if (err != 0) {
        unlinkat(dirFd, tempName.c_str(), 0);
        error = std::strerror(err);
        return false;
    }
    return true;
}
