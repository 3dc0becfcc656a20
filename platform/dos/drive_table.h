// The test seam of the drive table: tests put in drives of their own (diskette drives, CD
// drives, drives without medium, gaps in the map) over real directories.
#ifndef TARVELO_PLATFORM_DOS_DRIVE_TABLE_H
#define TARVELO_PLATFORM_DOS_DRIVE_TABLE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bsedos.h"

namespace platform::dos {

struct DriveSpec {
    char letter = 'C';                        // 'A' to 'Z'
    std::string root = {};                    // the host directory the drive's root maps onto
    std::string fsName = "FAT";               // what DosQueryFSAttach reports, e.g. "CDFS"
    bool ready = true;                        // false: a drive without medium (ERROR_NOT_READY)
    std::string label = {};                   // the volume label; empty for none
    std::optional<uint64_t> freeBytes = {};   // free space; the host's figure for root when absent
    std::optional<uint64_t> totalBytes = {};  // size of the volume; the host's figure when absent
    APIRET attachError = NO_ERROR;            // non-zero: DosQueryFSAttach fails with this code
};

// Replaces the drive table. Every drive's current directory is its root; currentLetter becomes
// the current drive (the first drive when it is not in the table) and the process's working
// directory moves to its root when the drive is ready.
void SetDriveTable(std::vector<DriveSpec> drives, char currentLetter);

// Goes back to the host's drive table; at its next use it is read afresh, with the current drive
// and directory taken from the process's working directory.
void ResetDriveTable();

// The setting the program last gave DosError (FERR_ENABLEHARDERR before any call).
ULONG QueryHardErrorSetting();

}  // namespace platform::dos

#endif
