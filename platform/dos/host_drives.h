// The host's drives: "/" and the file systems mounted under /media, /run/media and /mnt.
#ifndef TARVELO_PLATFORM_DOS_HOST_DRIVES_H
#define TARVELO_PLATFORM_DOS_HOST_DRIVES_H

#include <string>
#include <vector>

#include "dos/drives.h"

namespace platform::dos {

struct HostMount {
    std::string point;   // decoded mount point
    std::string fsType;  // the kernel's name of the file system type
};

// Parses /proc/self/mountinfo text; of stacked mounts on one point the last one counts.
std::vector<HostMount> ParseMountInfo(const std::string& text);

// The host's mounts now: /proc/self/mountinfo, or /proc/mounts where that is missing.
std::vector<HostMount> ReadHostMounts();

// Brings the table in line with the host's mounts. C: is "/"; a mount seen for the first time
// takes the next free letter from D: (in path order among the new ones); a drive whose mount has
// gone keeps its letter and is no longer present, so that letters stay put during a run.
void ScanHostDrives(std::vector<Drive>& drives, const std::vector<HostMount>& mounts);

// The label of the file system whose root is the given directory, from /dev/disk/by-label;
// empty when it has none or none can be found. At most 11 bytes.
std::string HostLabel(const std::string& root);

}  // namespace platform::dos

#endif
