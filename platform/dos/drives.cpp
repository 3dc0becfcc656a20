// The drive table, the current drive and each drive's current directory.
#include "dos/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dos/drive_table.h"
#include "dos/host_drives.h"

namespace platform::dos {
namespace {

// Maps drive letters onto host directories and keeps one table of them for the process, together
// with the current letter and each drive's own current directory as a list of components. The Dos
// calls at the end fetch that table through Loaded, which fills it at first use, turn a name into
// a drive plus components, and build a host path from those for the system calls. The process's
// working directory follows the current drive only, so changes go to the host first and are
// recorded once they succeed. The test seam replaces the same state and marks it loaded, which
// keeps the host scan out.
struct DriveState {
    bool loaded = false;
    bool host = true;  // the host's table (rescanned when the map is asked for) or the seam's
    std::vector<Drive> drives;
    char current = 0;
};

// Gives the raw state without filling it, which SetDriveTable and ResetDriveTable need; other code
// goes through Loaded.
DriveState& State() {
    static DriveState state;
    return state;
}

// Empty components are dropped, so "//mnt/data/" gives {"mnt", "data"} and "/" gives an empty
// list. "." and ".." stay in as ordinary components.
std::vector<std::string> SplitHostPath(std::string_view path) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// The drive whose root is the longest prefix of the components of a host path; nullptr for none.
Drive* DriveHolding(DriveState& state, const std::vector<std::string>& path, size_t* rootSize) {
    Drive* chosen = nullptr;
    size_t best = 0;
    for (Drive& drive : state.drives) {
        // Whole components are compared, so a root of /mnt/data does not claim /mnt/database.
        std::vector<std::string> root = SplitHostPath(drive.root);
        if (!drive.present || root.size() > path.size() || !std::equal(root.begin(), root.end(), path.begin()))
            continue;
        // Testing chosen first lets a drive rooted at "/", whose root has no components, be taken
        // while best is still 0. Between roots of equal length the earlier drive in the table
        // stays.
        if (chosen && root.size() <= best) continue;
        chosen = &drive;
        best = root.size();
    }
    *rootSize = best;
    return chosen;
}

// The drive whose root is the longest prefix of the working directory becomes current, with
// the rest as its current directory. A working directory that has gone leaves C: at its root.
void AdoptWorkingDirectory(DriveState& state) {
    std::vector<std::string> cwd;
    char* path = getcwd(nullptr, 0);
    if (path) cwd = SplitHostPath(path);
    size_t best = 0;
    // Without a working directory cwd is empty, so only a drive whose root is "/" can match.
    Drive* chosen = DriveHolding(state, cwd, &best);
    if (!chosen) return;
    state.current = chosen->letter;
    // What follows the root becomes the drive's directory: /mnt/data/x/y on a drive rooted at
    // /mnt/data leaves {"x", "y"}.
    chosen->current.assign(cwd.begin() + static_cast<ptrdiff_t>(best), cwd.end());
    if (!path) {
        // There is no working directory to follow; the process goes to the drive's root.
        int entered = chdir(chosen->root.c_str());
        (void)entered;
    }
    std::free(path);
}

// The place of a host path, relative ones taken from the working directory; "." and ".." are
// resolved by their names, as the shell that wrote the path meant them.
APIRET LocateHostPath(DriveState& state, std::string_view name, Location* location) {
    // The name must not be empty, since front() is read at once; DosQueryPathInfo turns empty
    // names away before the call.
    std::vector<std::string> path;
    if (name.front() != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) return ERROR_PATH_NOT_FOUND;
        path = SplitHostPath(cwd);
        std::free(cwd);
    }
    for (std::string& component : SplitHostPath(name)) {
        if (component == "..") {
            // Going up from the host's root stays at the root.
            if (!path.empty()) path.pop_back();
        } else if (component != ".") {
            path.push_back(std::move(component));
        }
    }
    size_t rootSize = 0;
    Drive* drive = DriveHolding(state, path, &rootSize);
    if (!drive) return ERROR_PATH_NOT_FOUND;
    location->drive = drive;
    // Only the components below the drive's root are kept, because HostPath puts the root in front
    // again.
    location->components.assign(path.begin() + static_cast<ptrdiff_t>(rootSize), path.end());
    return NO_ERROR;
}

DriveState& Loaded() {
    DriveState& state = State();
    if (!state.loaded) {
        // Set before the scan, so the table is filled once and later calls return it as it stands.
        state.loaded = true;
        // One place for each possible letter, so that adding drives up to that number does not
        // move the entries that Drive pointers refer to.
        state.drives.reserve(26);
        if (state.host) {
            ScanHostDrives(state.drives, ReadHostMounts());
            AdoptWorkingDirectory(state);
        }
    }
    return state;
}

// No separator is put in front or at the end, and an empty list gives an empty string; callers add
// a drive prefix themselves.
std::string JoinComponents(const std::vector<std::string>& components, char separator) {
    std::string out;
    for (const std::string& component : components) {
        if (!out.empty()) out += separator;
        out += component;
    }
    return out;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Opens a directory for the working directory: it must be readable and searchable.
int OpenDirectory(const std::string& path, APIRET* rc) {
    // The caller owns the descriptor returned and must close it. On failure the result is -1 and
    // *rc holds the reason.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *rc = ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
        return -1;
    }
    // Opening for reading proves only read permission; entering a directory also needs search
    // permission, which is tested here.
    if (faccessat(fd, ".", X_OK, 0) != 0) {
        *rc = ERROR_ACCESS_DENIED;
        close(fd);
        return -1;
    }
    *rc = NO_ERROR;
    return fd;
}

// Makes the drive current, entering its current directory, or the nearest one above it that
// still exists; nothing changes when even its root cannot be entered.
APIRET EnterDrive(DriveState& state, Drive& drive) {
    APIRET rc = CheckReady(drive);
    if (rc != NO_ERROR) return rc;
    // Works on a copy, so the drive keeps its recorded directory if no level can be entered.
    std::vector<std::string> components = drive.current;
    for (;;) {
        int fd = OpenDirectory(HostPath(drive, components), &rc);
        if (fd >= 0) {
            bool entered = fchdir(fd) == 0;
            close(fd);
            if (entered) break;
        }
        // An empty list means that the root itself has just been tried. With {"a", "b"} the
        // attempts are a/b, then a, then the root.
        if (components.empty()) return ERROR_NOT_READY;
        components.pop_back();
    }
    // The directory actually entered is recorded, which may be shorter than the one the drive had
    // before.
    drive.current = std::move(components);
    state.current = drive.letter;
    return NO_ERROR;
}

}  // namespace

// Numbers run from 1 for A: to 26 for Z:, and 0 stands for the current drive. While no drive is
// current the letter is 0, which matches no entry, so the result is nullptr.
Drive* FindDrive(ULONG number) {
    DriveState& state = Loaded();
    // Tested before the cast to char, where a large number could wrap round to a valid letter.
    if (number > 26) return nullptr;
    char letter = number == 0 ? state.current : static_cast<char>('A' + number - 1);
    for (Drive& drive : state.drives)
        if (drive.letter == letter) return &drive;
    return nullptr;
}

Drive* CurrentDrive() { return FindDrive(0); }

// The root is looked up on the host at each call, so a drive whose directory has vanished since
// the table was filled counts as not ready.
APIRET CheckReady(const Drive& drive) {
    struct stat st;
    if (!drive.present || stat(drive.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_NOT_READY;
    return NO_ERROR;
}

std::string HostPath(const Drive& drive, const std::vector<std::string>& components) {
    std::string path = drive.root;
    for (const std::string& component : components) {
        // A root of "/" already ends in a separator: {"home", "x"} gives "/home/x", not
        // "//home/x".
        if (path.empty() || path.back() != '/') path += '/';
        path += component;
    }
    return path;
}

// A backslash or colon marks a name as a DOS one; DosQueryPathInfo takes names without either as
// host paths.
bool NeedsDriveTable(std::string_view name) { return name.find_first_of("\\:") != std::string_view::npos; }

// Works on the text alone and does not ask whether the place exists. With D: at {"a", "b"},
// "D:..\new" gives {"a", "new"}, "D:\new" gives {"new"} and "D:" gives {"a", "b"}.
APIRET ParseName(std::string_view name, Location* location) {
    Drive* drive = CurrentDrive();
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        drive = FindDrive(static_cast<ULONG>(std::toupper(static_cast<unsigned char>(name[0])) - 'A' + 1));
        name.remove_prefix(2);
    }
    if (!drive) return ERROR_INVALID_DRIVE;
    std::vector<std::string> components;
    // A name without a leading separator starts from the directory of the drive it names, which
    // need not be the current drive.
    if (name.empty() || !IsSeparator(name[0])) components = drive->current;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::string_view component = name.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.emplace_back(component);
        }
        start = end + 1;
    }
    location->drive = drive;
    location->components = std::move(components);
    return NO_ERROR;
}

// A host file name may itself contain a backslash or colon, so an entry of exactly that name in
// the current directory wins over reading the name as a path. A name with "/" cannot be a single
// entry and goes straight to ParseName.
APIRET ResolveName(std::string_view name, Location* location) {
    Drive* drive = CurrentDrive();
    if (!drive) return ERROR_INVALID_DRIVE;
    if (name != "." && name != ".." && name.find('/') == std::string_view::npos && !name.empty()) {
        std::vector<std::string> components = drive->current;
        components.emplace_back(name);
        struct stat st;
        // lstat does not follow links, so a link whose target is missing still counts as an entry.
        if (lstat(HostPath(*drive, components).c_str(), &st) == 0) {
            location->drive = drive;
            location->components = std::move(components);
            return NO_ERROR;
        }
    }
    return ParseName(name, location);
}

// The caller chooses the code for ENOENT, since it alone knows whether a file or a directory was
// sought. Values not listed become ERROR_ACCESS_DENIED.
APIRET ErrorFromErrno(int error, APIRET notFound) {
    switch (error) {
        case ENOENT: return notFound;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        default: return ERROR_ACCESS_DENIED;
    }
}

void SetDriveTable(std::vector<DriveSpec> drives, char currentLetter) {
    DriveState& state = State();
    state = DriveState{};
    // Must be set before the FindDrive calls below, which would otherwise scan the host's drives
    // into this table.
    state.loaded = true;
    state.host = false;
    state.drives.reserve(26);
    for (DriveSpec& drive : drives) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive.letter)));
        // Letters outside A to Z are skipped, and of two drives with the same letter the first is
        // kept, so the table never exceeds the 26 places reserved.
        if (letter < 'A' || letter > 'Z' || FindDrive(static_cast<ULONG>(letter - 'A' + 1))) continue;
        // Real paths, so that roots compare with what getcwd reports.
        if (char* real = realpath(drive.root.c_str(), nullptr)) {
            drive.root = real;
            std::free(real);
        }
        state.drives.push_back(Drive{letter,
                                     std::move(drive.root),
                                     std::move(drive.fsName),
                                     drive.ready,
                                     false,
                                     std::move(drive.label),
                                     drive.freeBytes,
                                     drive.totalBytes,
                                     drive.attachError,
                                     {}});
    }
    std::sort(state.drives.begin(), state.drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    if (state.drives.empty()) return;
    Drive* current = FindDrive(static_cast<ULONG>(std::toupper(static_cast<unsigned char>(currentLetter)) - 'A' + 1));
    if (!current) current = &state.drives.front();
    // Set before EnterDrive, which changes the letter only on success; a drive that is not ready
    // thus still becomes current.
    state.current = current->letter;
    EnterDrive(state, *current);
}

// The fresh state is unloaded and marked as the host's, so the next call to Loaded scans again.
// Drive pointers obtained earlier are no longer valid.
void ResetDriveTable() { State() = DriveState{}; }

}  // namespace platform::dos

using namespace platform::dos;

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    DriveState& state = Loaded();
    // The host's map follows what is mounted now, so that a drive attached since shows up.
    if (state.host) ScanHostDrives(state.drives, ReadHostMounts());
    ULONG map = 0;
    // Bit 0 stands for A:, so a table with C: and D: gives 4 + 8 = 12. Drives without medium are
    // included.
    for (const Drive& drive : state.drives) map |= 1u << (drive.letter - 'A');
    *pdisknum = state.current ? static_cast<ULONG>(state.current - 'A' + 1) : 0;
    *plogical = map;
    return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disknum) {
    // FindDrive would take 0 as the current drive, but here it is not a valid choice.
    if (disknum == 0) return ERROR_INVALID_DRIVE;
    Drive* drive = FindDrive(disknum);
    if (!drive) return ERROR_INVALID_DRIVE;
    return EnterDrive(Loaded(), *drive);
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
    if (!pszDir || !*pszDir) return ERROR_PATH_NOT_FOUND;
    Location location;
    APIRET rc = ResolveName(pszDir, &location);
    if (rc != NO_ERROR) return rc;
    Drive& drive = *location.drive;
    rc = CheckReady(drive);
    if (rc != NO_ERROR) return rc;
    // The directory is opened for any drive, which checks that it exists and can be entered even
    // when the process does not move there.
    int fd = OpenDirectory(HostPath(drive, location.components), &rc);
    if (fd < 0) return rc;
    // Only the current drive's directory is the process's working directory.
    if (&drive == CurrentDrive() && fchdir(fd) != 0) rc = ERROR_ACCESS_DENIED;
    close(fd);
    // Recorded last, so a failed change leaves the drive's directory as it was.
    if (rc == NO_ERROR) drive.current = std::move(location.components);
    return rc;
}

// Both levels only compute a name, full DOS form or host path, without checking that it exists. A
// drive's root comes out as "C:\".
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    if (!pszPathName || !*pszPathName || !pInfoBuf) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_QUERYFULLNAME && ulInfoLevel != FIL_QUERYHOSTNAME) return ERROR_INVALID_LEVEL;
    Location location{nullptr, {}};
    if (NeedsDriveTable(pszPathName)) {
        APIRET rc = ResolveName(pszPathName, &location);
        if (rc != NO_ERROR) return rc;
    } else {
        APIRET rc = LocateHostPath(Loaded(), pszPathName, &location);
        if (rc != NO_ERROR) return rc;
    }
    std::string name = ulInfoLevel == FIL_QUERYHOSTNAME
                           ? HostPath(*location.drive, location.components)
                           : std::string(1, location.drive->letter) + ":\\" + JoinComponents(location.components, '\\');
    // The terminating zero needs room too: a name of 10 characters takes a buffer of 11 bytes.
    if (name.size() + 1 > cbInfoBuf) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pInfoBuf, name.c_str(), name.size() + 1);
    return NO_ERROR;
}

// The path has neither drive letter nor leading backslash, so a drive at its root gives an empty
// string, which still needs one byte. When the buffer is missing or too small, *pcbBuf receives
// the size needed; on success it is left alone.
APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
    if (!pcbBuf) return ERROR_INVALID_PARAMETER;
    Drive* drive = FindDrive(disknum);
    if (!drive) return ERROR_INVALID_DRIVE;
    APIRET rc = CheckReady(*drive);
    if (rc != NO_ERROR) return rc;
    std::string path = JoinComponents(drive->current, '\\');
    if (!pBuf || *pcbBuf < path.size() + 1) {
        *pcbBuf = static_cast<ULONG>(std::min<size_t>(path.size() + 1, ULONG_MAX));
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, path.c_str(), path.size() + 1);
    return NO_ERROR;
}
