// The drive table inside the Control Program: letters mapped onto host directories, each with its
// own current directory, and the resolution of the names the program passes.
#ifndef TARVELO_PLATFORM_DOS_DRIVES_H
#define TARVELO_PLATFORM_DOS_DRIVES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bsedos.h"

namespace platform::dos {

struct Drive {
    char letter;
    std::string root;  // host directory; "/" or a path without a trailing slash
    std::string fsName;
    bool present;       // seam: the medium is in; host: the mount is still listed
    bool hostDrive;     // label and figures come from the host's file system
    std::string label;  // the seam's label (host drives look theirs up)
    std::optional<uint64_t> freeBytes;
    std::optional<uint64_t> totalBytes;
    APIRET attachError;
    std::vector<std::string> current;  // the current directory, as components below root
};

// A place on a drive: the drive and the components below its root.
struct Location {
    Drive* drive;
    std::vector<std::string> components;
};

// The drive of a number as the program counts them (1 = A:), 0 for the current drive; nullptr
// when the table has no such drive.
Drive* FindDrive(ULONG number);
Drive* CurrentDrive();

// NO_ERROR when the drive's root can be reached, ERROR_NOT_READY otherwise.
APIRET CheckReady(const Drive& drive);

std::string HostPath(const Drive& drive, const std::vector<std::string>& components);

// True when a name needs the drive table to be understood: it carries a drive or a backslash.
// Other names are host names relative to the process's working directory, which always is the
// current drive's current directory.
bool NeedsDriveTable(std::string_view name);

// Resolves a name the program passes: a name that exists as it stands in the current directory
// is taken literally (a listed name may hold any bytes, backslashes and colons included);
// otherwise an optional "X:" selects the drive, a leading separator its root, "\" and "/"
// separate components, and ".." never climbs above the drive's root.
APIRET ResolveName(std::string_view name, Location* location);

// As ResolveName, without the literal reading.
APIRET ParseName(std::string_view name, Location* location);

// Maps the errno of a failed host call on a path onto an error code; notFound stands for ENOENT.
APIRET ErrorFromErrno(int error, APIRET notFound);

}  // namespace platform::dos

#endif
