/*
 * Reads a regular file through one descriptor, using the size taken when it was opened. Open must
 * succeed first: until then Read fails, and so does ReadAll even for zero bytes.
 */
#include "common/read_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

InputFile::~InputFile() {
    if (fd_ >= 0) close(fd_);
}

ICONSTATUS InputFile::Open(const std::string& path) {
    // O_NONBLOCK lets a pipe with no writer open at once, so that fstat can then refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ICON_NOTFOUND : ICON_UNREADABLE;
    struct stat st;
    const ICONSTATUS status = fstat(fd, &st) != 0 ? ICON_UNREADABLE : !S_ISREG(st.st_mode) ? ICON_NOTAFILE : ICON_OK;
    if (status != ICON_OK) {
        close(fd);
        return status;
    }
    fd_ = fd;
    cb_ = static_cast<uint64_t>(st.st_size);
    return ICON_OK;
}

bool InputFile::Read(uint64_t off, uint8_t* pb, size_t cb) {
    // Subtracting from cb_ only once off is known to fit avoids the overflow that off + cb could
    // have: with cb_ 100 and off 90, cb 11 fails since 11 > 10.
    if (fd_ < 0 || off > cb_ || cb > cb_ - off) return false;
    size_t cbDone = 0;
    while (cbDone < cb) {
        const ssize_t n = pread(fd_, pb + cbDone, cb - cbDone, static_cast<off_t>(off + cbDone));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file has become shorter since Open.
        if (n <= 0) return false;
        cbDone += static_cast<size_t>(n);
    }
    return true;
}

ICONSTATUS InputFile::ReadAll(std::vector<BYTE>& bytes) {
    bytes.clear();
    if (cb_ > CB_MAXICONFILE) return ICON_TOOLARGE;
    bytes.resize(static_cast<size_t>(cb_));
    if (Read(0, bytes.data(), bytes.size())) return ICON_OK;
    bytes.clear();
    return ICON_UNREADABLE;
}

ICONSTATUS ReadInputFile(const std::string& path, std::vector<BYTE>& bytes) {
    InputFile file;
    const ICONSTATUS status = file.Open(path);
    if (status != ICON_OK) {
        bytes.clear();
        return status;
    }
    return file.ReadAll(bytes);
}
