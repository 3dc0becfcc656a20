// Dates, times, sizes and attributes of host files in the Control Program's records.
#ifndef TARVELO_PLATFORM_DOS_FILE_STATUS_H
#define TARVELO_PLATFORM_DOS_FILE_STATUS_H

#include <sys/stat.h>

#include "bsedos.h"

namespace platform::dos {

// Fills every field of *status from st. Returns false when the size does not fit the 32-bit
// cbFile; the field then holds 0xFFFFFFFF.
bool FillFileStatus(const struct stat& st, ULONG attributes, FILESTATUS3* status);

}  // namespace platform::dos

#endif
