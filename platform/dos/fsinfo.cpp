// File-system attachment, volume label and allocation figures of drives; the hard-error setting.
#include <sys/statvfs.h>

#include <cctype>
#include <cstring>
#include <limits>

#include "bsedos.h"
#include "dos/drive_table.h"
#include "dos/drives.h"
#include "dos/host_drives.h"

namespace platform::dos {
namespace {

ULONG hardErrors = FERR_ENABLEHARDERR;

constexpr uint64_t kMax32 = std::numeric_limits<ULONG>::max();

struct Figures {
    uint64_t freeBytes;
    uint64_t totalBytes;
    uint64_t blockSize;
};

APIRET QueryFigures(const Drive& drive, Figures* figures) {
    figures->blockSize = 4096;
    if (!drive.freeBytes || !drive.totalBytes) {
        struct statvfs vfs;
        if (statvfs(drive.root.c_str(), &vfs) != 0) return ERROR_NOT_READY;
        uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        figures->blockSize = block ? block : 4096;
        figures->freeBytes = static_cast<uint64_t>(vfs.f_bavail) * block;
        figures->totalBytes = static_cast<uint64_t>(vfs.f_blocks) * block;
    }
    if (drive.freeBytes) figures->freeBytes = *drive.freeBytes;
    if (drive.totalBytes) figures->totalBytes = *drive.totalBytes;
    return NO_ERROR;
}

// Chooses sector size, sectors per unit and the unit counts so that the free space is exactly
// cUnitAvail * cSectorUnit * cbSector, also far beyond 4 GiB: the sector is 512 bytes (or the
// largest power of two that divides the free space), the unit the file system's block when that
// fits, else the smallest divisor of the sector count that brings the units into 32 bits.
void FillAllocation(const Figures& figures, FSALLOCATE* allocation) {
    uint64_t sector = 512;
    while (sector > 1 && figures.freeBytes % sector != 0) sector /= 2;
    uint64_t sectors = figures.freeBytes / sector;
    uint64_t minimum = sectors / kMax32 + (sectors % kMax32 != 0);
    if (minimum == 0) minimum = 1;
    uint64_t perUnit = figures.blockSize % sector == 0 ? figures.blockSize / sector : 1;
    if (perUnit < minimum || sectors % perUnit != 0) {
        // A bounded search; a free space that cannot be factored exactly is rounded down.
        perUnit = minimum;
        for (uint64_t candidate = minimum; candidate <= kMax32 && candidate < minimum + (1u << 20); ++candidate) {
            if (sectors % candidate == 0) {
                perUnit = candidate;
                break;
            }
        }
    }
    uint64_t unit = perUnit * sector;
    allocation->idFileSystem = 0;
    allocation->cbSector = static_cast<USHORT>(sector);
    allocation->cSectorUnit = static_cast<ULONG>(perUnit);
    allocation->cUnitAvail = static_cast<ULONG>(std::min(sectors / perUnit, kMax32));
    allocation->cUnit = static_cast<ULONG>(std::min(figures.totalBytes / unit, kMax32));
}

}  // namespace

ULONG QueryHardErrorSetting() { return hardErrors; }

}  // namespace platform::dos

using namespace platform::dos;

APIRET DosError(ULONG error) {
    // Linux has no hard-error pop-ups; the setting is only kept.
    platform::dos::hardErrors = error;
    return NO_ERROR;
}

APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG /*ulOrdinal*/, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                        PULONG pcbBuffLength) {
    if (!pszDeviceName || !pcbBuffLength) return ERROR_INVALID_PARAMETER;
    if (ulFSAInfoLevel != FSAIL_QUERYNAME) return ERROR_INVALID_LEVEL;
    if (!std::isalpha(static_cast<unsigned char>(pszDeviceName[0])) || pszDeviceName[1] != ':' ||
        pszDeviceName[2] != '\0')
        return ERROR_INVALID_DRIVE;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(pszDeviceName[0])));
    Drive* drive = FindDrive(static_cast<ULONG>(letter - 'A' + 1));
    if (!drive) return ERROR_INVALID_DRIVE;
    if (drive->attachError != NO_ERROR) return drive->attachError;
    APIRET rc = CheckReady(*drive);
    if (rc != NO_ERROR) return rc;

    // Fixed fields, then the device name, the driver name and the (empty) driver data.
    const char name[3] = {letter, ':', '\0'};
    const std::string& fsd = drive->fsName;
    const size_t fixed = offsetof(FSQBUFFER2, szName);
    const size_t length = fixed + sizeof name + fsd.size() + 1;
    if (!pfsqb || *pcbBuffLength < length) {
        *pcbBuffLength = static_cast<ULONG>(length);
        return ERROR_BUFFER_OVERFLOW;
    }
    pfsqb->iType = FSAT_LOCALDRV;
    pfsqb->cbName = 2;
    pfsqb->cbFSDName = static_cast<USHORT>(fsd.size());
    pfsqb->cbFSAData = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pfsqb);
    std::memcpy(bytes + fixed, name, sizeof name);
    std::memcpy(bytes + fixed + sizeof name, fsd.c_str(), fsd.size() + 1);
    *pcbBuffLength = static_cast<ULONG>(length);
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
    Drive* drive = FindDrive(disknum);
    if (!drive) return ERROR_INVALID_DRIVE;
    if (infolevel != FSIL_ALLOC && infolevel != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
    APIRET rc = CheckReady(*drive);
    if (rc != NO_ERROR) return rc;
    if (infolevel == FSIL_VOLSER) {
        if (!pBuf || cbBuf < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        std::string label = drive->hostDrive ? HostLabel(drive->root) : drive->label.substr(0, 11);
        FSINFO info{};
        info.vol.cch = static_cast<BYTE>(label.size());
        std::memcpy(info.vol.szVolLabel, label.c_str(), label.size() + 1);
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }
    if (!pBuf || cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
    Figures figures;
    rc = QueryFigures(*drive, &figures);
    if (rc != NO_ERROR) return rc;
    FSALLOCATE allocation;
    FillAllocation(figures, &allocation);
    std::memcpy(pBuf, &allocation, sizeof allocation);
    return NO_ERROR;
}
