// Dates, times, sizes and attributes of host files in the Control Program's records.
#ifndef TARVELO_PLATFORM_DOS_FILE_STATUS_H
#define TARVELO_PLATFORM_DOS_FILE_STATUS_H

#include <sys/stat.h>

#include "bsedos.h"

namespace platform::dos {

// What the records take from a host file's stat.
struct FileFacts {
    time_t lastWrite = 0;
    time_t lastAccess = 0;
    long long size = 0;
    long long blocks = 0;  // of 512 bytes
};

FileFacts FactsOf(const struct stat& st);

// Fills every field of *status from the facts. Returns false when the size does not fit the
// 32-bit cbFile; the field then holds 0xFFFFFFFF.
bool FillFileStatus(const FileFacts& facts, ULONG attributes, FILESTATUS3* status);
inline bool FillFileStatus(const struct stat& st, ULONG attributes, FILESTATUS3* status) {
    return FillFileStatus(FactsOf(st), attributes, status);
}

}  // namespace platform::dos

#endif
