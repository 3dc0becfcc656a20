/*
 * Reads a whole file into the caller's vector. ReadInputFile owns the descriptor and empties the
 * vector on failure; ReadAll makes its checks on the open descriptor, so they concern the very
 * file that is then read.
 */
#include "common/read_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

ICONSTATUS ReadAll(int fd, std::vector<BYTE>& bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0) return ICON_UNREADABLE;
    if (!S_ISREG(st.st_mode)) return ICON_NOTAFILE;
    if (st.st_size > static_cast<off_t>(CB_MAXICONFILE)) return ICON_TOOLARGE;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t cbDone = 0;
    while (cbDone < bytes.size()) {
        const ssize_t cb = read(fd, bytes.data() + cbDone, bytes.size() - cbDone);
        if (cb < 0 && errno == EINTR) continue;
        // A read of 0 means that the file ended before the size fstat gave, so a file that shrank
        // meanwhile is refused, not returned short.
        if (cb <= 0) return ICON_UNREADABLE;
        cbDone += static_cast<size_t>(cb);
    }
    return ICON_OK;
}

}  // namespace

ICONSTATUS ReadInputFile(const std::string& path, std::vector<BYTE>& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ICON_NOTFOUND : ICON_UNREADABLE;
    const ICONSTATUS status = ReadAll(fd, bytes);
    close(fd);
    if (status != ICON_OK) bytes.clear();
    return status;
}
