#include "dos/file_status.h"

#include <ctime>
#include <limits>

namespace platform::dos {
namespace {

constexpr ULONG kMax32 = std::numeric_limits<ULONG>::max();

// The packed date counts years from 1980 in 7 bits; times outside 1980..2107 are clamped.
void PackTime(time_t t, FDATE* date, FTIME* time) {
    struct tm local {};
    if (!localtime_r(&t, &local) || local.tm_year < 80) {
        date->date = (1 << 5) | 1;  // 1 January 1980
        time->time = 0;
        return;
    }
    if (local.tm_year > 80 + 127) {
        date->date = (127 << 9) | (12 << 5) | 31;
        time->time = (23 << 11) | (59 << 5) | 29;
        return;
    }
    date->date = static_cast<USHORT>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time->time = static_cast<USHORT>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

ULONG Clamp32(unsigned long long value) { return value > kMax32 ? kMax32 : static_cast<ULONG>(value); }

}  // namespace

FileFacts FactsOf(const struct stat& st) {
    return {.lastWrite = st.st_mtime, .lastAccess = st.st_atime, .size = st.st_size, .blocks = st.st_blocks};
}

bool FillFileStatus(const FileFacts& facts, ULONG attributes, FILESTATUS3* status) {
    // The host keeps no creation time in stat; the last write stands in for it.
    PackTime(facts.lastWrite, &status->fdateLastWrite, &status->ftimeLastWrite);
    status->fdateCreation = status->fdateLastWrite;
    status->ftimeCreation = status->ftimeLastWrite;
    if (facts.lastAccess == facts.lastWrite) {  // a file not read since it was written: one conversion
        status->fdateLastAccess = status->fdateLastWrite;
        status->ftimeLastAccess = status->ftimeLastWrite;
    } else {
        PackTime(facts.lastAccess, &status->fdateLastAccess, &status->ftimeLastAccess);
    }
    unsigned long long size = facts.size < 0 ? 0 : static_cast<unsigned long long>(facts.size);
    unsigned long long blocks = facts.blocks < 0 ? 0 : static_cast<unsigned long long>(facts.blocks);
    status->cbFile = Clamp32(size);
    status->cbFileAlloc = blocks > kMax32 / 512 ? kMax32 : static_cast<ULONG>(blocks * 512);
    status->attrFile = attributes;
    return size <= kMax32;
}

}  // namespace platform::dos
