// Files: read-only opening of regular files, their status, reading, moving the file pointer and
// closing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "bsedos.h"
#include "common/handle_table.h"
#include "dos/drives.h"
#include "dos/file_status.h"

namespace platform::dos {
namespace {

// Gives a program read-only access to regular host files through numeric handles. DosOpen turns a
// name into a host path, opens it and stores the descriptor in a process-wide table; the other
// calls look the handle up there first and answer ERROR_INVALID_HANDLE when it is unknown. Reading
// and seeking share the position the host keeps with the descriptor, so each read goes on where
// the last read or seek ended. The table's entry owns the descriptor and closes it when destroyed,
// hence no copies: a second one would close the same number again.
struct OpenFile {
    OpenFile(int fd, ULONG attributes) : fd(fd), attributes(attributes) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { close(fd); }

    int fd;
    ULONG attributes;
};

// Built on first use, so a call made during static initialisation elsewhere still finds a
// constructed table.
HandleTable<OpenFile, HandleKind::File>& Files() {
    static HandleTable<OpenFile, HandleKind::File> table;
    return table;
}

}  // namespace
}  // namespace platform::dos

using namespace platform::dos;

APIRET DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG /*cbFile*/, ULONG /*ulAttribute*/,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 /*peaop2*/) {
    if (!pszFileName || !pHf || !pulAction) return ERROR_INVALID_PARAMETER;
    // Only reading of existing files is offered.
    if ((fsOpenMode & 0x7) != OPEN_ACCESS_READONLY) return ERROR_ACCESS_DENIED;
    if ((fsOpenFlags & 0x0F) != OPEN_ACTION_OPEN_IF_EXISTS || (fsOpenFlags & 0xF0) != OPEN_ACTION_FAIL_IF_NEW)
        return ERROR_ACCESS_DENIED;
    if (*pszFileName == '\0') return ERROR_FILE_NOT_FOUND;

    std::string path = pszFileName;
    // A plain name goes to the host unchanged, since the working directory is the current drive's
    // current directory.
    if (NeedsDriveTable(path)) {
        Location location;
        APIRET rc = ResolveName(path, &location);
        if (rc == NO_ERROR) rc = CheckReady(*location.drive);
        if (rc != NO_ERROR) return rc;
        path = HostPath(*location.drive, location.components);
    }
    // Looking first keeps devices from being opened at all; the check after opening holds even
    // when the name was replaced in between. O_NONBLOCK keeps a FIFO from waiting for a writer.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return ErrorFromErrno(errno, ERROR_FILE_NOT_FOUND);
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno, ERROR_FILE_NOT_FOUND);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ERROR_ACCESS_DENIED;
    }
    // Settled once here and kept with the handle: DosQueryFileInfo repeats this attribute even if
    // permissions change later, while it takes size and times afresh from the descriptor.
    ULONG attributes = access(path.c_str(), W_OK) == 0 ? FILE_NORMAL : FILE_READONLY;
    ULONG handle = Files().Add(std::make_unique<OpenFile>(fd, attributes));
    if (!handle) return ERROR_TOO_MANY_OPEN_FILES;
    *pHf = handle;
    *pulAction = FILE_EXISTED;
    return NO_ERROR;
}

APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    OpenFile* file = Files().Find(hf);
    if (!file) return ERROR_INVALID_HANDLE;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!pInfo || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (fstat(file->fd, &st) != 0) return ERROR_ACCESS_DENIED;
    FILESTATUS3 status;
    // A size beyond the 32-bit field cannot be reported; the caller's buffer is left alone.
    if (!FillFileStatus(st, file->attributes, &status)) return ERROR_INVALID_DATA;
    *static_cast<FILESTATUS3*>(pInfo) = status;
    return NO_ERROR;
}

APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    OpenFile* file = Files().Find(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    // A null buffer is accepted for a read of zero bytes, which skips the loop and reports 0.
    if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
    ULONG done = 0;
    APIRET rc = NO_ERROR;
    // The host may deliver less than asked, so reading goes on until the request is filled or the
    // file ends: 60 bytes left of 100 wanted gives NO_ERROR with 60. An interrupted call is
    // repeated. After a fault the count still covers the bytes already delivered.
    while (done < cbRead) {
        ssize_t n = read(file->fd, static_cast<char*>(pBuffer) + done, cbRead - done);
        if (n > 0) {
            done += static_cast<ULONG>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            rc = ERROR_READ_FAULT;
            break;
        }
    }
    *pcbActual = done;
    return rc;
}

APIRET DosSetFilePtrL(HFILE hFile, LONGLONG ib, ULONG method, PLONGLONG pibActual) {
    OpenFile* file = Files().Find(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    int whence;
    switch (method) {
        case FILE_BEGIN: whence = SEEK_SET; break;
        case FILE_CURRENT: whence = SEEK_CUR; break;
        case FILE_END: whence = SEEK_END; break;
        default: return ERROR_INVALID_FUNCTION;
    }
    // With FILE_END and -10, a 100-byte file is left at 90. A refused seek leaves both the
    // position and *pibActual as they were.
    const off_t at = lseek(file->fd, static_cast<off_t>(ib), whence);
    if (at < 0) return errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_SEEK;
    if (pibActual) *pibActual = at;
    return NO_ERROR;
}

APIRET DosClose(HFILE hFile) { return Files().Remove(hFile) ? NO_ERROR : ERROR_INVALID_HANDLE; }
