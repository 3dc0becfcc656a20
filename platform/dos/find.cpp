// DosFindFirst/DosFindNext/DosFindClose: a directory read once per search (or once for searches
// of it that follow one another while nothing in it changes), handed out in batches of
// FILEFINDBUF3 records.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bsedos.h"
#include "common/handle_table.h"
#include "dos/drives.h"
#include "dos/file_status.h"
#include "dos/find_ahead.h"
#include "dos/find_watch.h"

namespace platform::dos {
namespace {

constexpr ULONG kSpecialAttributes = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
constexpr ULONG kMustHaveAttributes = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
constexpr size_t kNameOffset = offsetof(FILEFINDBUF3, achName);
// A search of many entries has them looked at ahead of its caller on up to this many threads, one
// for every kLooksPerThread entries: starting a thread costs about as much as 30 stats, and the
// host's stat scales poorly beyond a few threads.
constexpr unsigned kMaxLookThreads = 4;
constexpr size_t kLooksPerThread = 256;

// The entries of a directory as one read gave them. Searches of the same directory that start
// while the read's watch has seen no name come or go share it instead of reading again.
struct DirectoryRead {
    dev_t device = 0;
    ino_t inode = 0;
    std::string names;  // each followed by a zero byte
    std::vector<uint32_t> starts;
    std::vector<unsigned char> types;       // readdir's
    std::unique_ptr<DirectoryWatch> watch;  // from before the read; null when the host cannot tell
};

// The newest read that can be shared; it lives only as long as a search that uses it.
std::mutex& LastReadMutex() {
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<DirectoryRead>& LastRead() {
    static std::weak_ptr<DirectoryRead> read;
    return read;
}

struct Search {
    Search() = default;
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search() {
        ahead.reset();  // its threads look at entries through the directory
        if (directory >= 0) close(directory);
    }

    int directory = -1;  // kept open so that entries are looked at relative to it
    ULONG attributes = 0;
    bool readOnlyVolume = false;
    uid_t uid = 0;  // who we are, for the write permission
    gid_t gid = 0;
    std::shared_ptr<DirectoryRead> read;
    std::vector<uint32_t> starts;  // where each matching name begins in read->names
    size_t next = 0;
    std::unique_ptr<LookAhead> ahead;  // null: each entry is looked at when it is handed out

    const char* Name(size_t index) const { return read->names.data() + starts[index]; }
};

HandleTable<Search, HandleKind::Search>& Searches() {
    static HandleTable<Search, HandleKind::Search> table;
    return table;
}

std::unique_ptr<Search>& SystemSearch() {
    static std::unique_ptr<Search> search;
    return search;
}

Search* FindSearch(HDIR hdir) { return hdir == HDIR_SYSTEM ? SystemSearch().get() : Searches().Find(hdir); }

// "*.*" and "*" match every name, dotted or not; otherwise '*' and '?' are wildcards and every
// other byte stands for itself.
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

ULONG HiddenAttribute(const char* name) {
    return name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 ? FILE_HIDDEN : 0;
}

// Attributes as the home system would give them: links count as what they point at, and what
// is neither file nor directory (sockets, pipes, devices, dangling links) is a system entry.
ULONG AttributesOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return FILE_DIRECTORY;
    return S_ISREG(mode) ? FILE_NORMAL : FILE_SYSTEM;
}

// What readdir's type tells without a look at the entry; nullopt when only stat can tell.
std::optional<ULONG> AttributesOfType(unsigned char type) {
    switch (type) {
        case DT_REG: return FILE_NORMAL;
        case DT_DIR: return FILE_DIRECTORY;
        case DT_LNK:
        case DT_UNKNOWN: return std::nullopt;
        default: return FILE_SYSTEM;
    }
}

// Of the hidden, system and directory attributes, those an entry may have and those it must.
ULONG AllowedOf(ULONG mask) { return mask & kSpecialAttributes; }
ULONG RequiredOf(ULONG mask) { return (mask >> 8) & kMustHaveAttributes; }

// Whether readdir's type and the name alone leave the entry out, so that it needs no stat.
bool RefusedByType(ULONG mask, unsigned char type, const char* name) {
    std::optional<ULONG> known = AttributesOfType(type);
    if (!known) return false;
    const ULONG attributes = *known | HiddenAttribute(name);
    return ((attributes & ~AllowedOf(mask)) | (RequiredOf(mask) & ~attributes)) & kSpecialAttributes;
}

// Looks at an entry; *linked tells whether it is a symbolic link.
bool Examine(int directory, const char* name, struct stat* st, ULONG* attributes, bool* linked) {
    if (fstatat(directory, name, st, AT_SYMLINK_NOFOLLOW) != 0) return false;  // gone since
    *linked = S_ISLNK(st->st_mode);
    if (*linked) {
        struct stat target;
        if (fstatat(directory, name, &target, 0) == 0) *st = target;
    }
    *attributes = AttributesOfMode(st->st_mode) | HiddenAttribute(name);
    return true;
}

// Whether we may write the entry, as access(W_OK) would answer. Root writes whatever the bits
// say, and where the bits allow it so do we; only where they refuse is the host asked, since a
// supplementary group, an ACL or a capability may still allow it. That keeps a stat per entry
// the only call in the common case.
bool Writable(const Search& search, int directory, const char* name, const struct stat& st) {
    if (search.readOnlyVolume) return false;
    if (search.uid == 0) return true;
    const mode_t bit = st.st_uid == search.uid ? S_IWUSR : st.st_gid == search.gid ? S_IWGRP : S_IWOTH;
    return (st.st_mode & bit) || faccessat(directory, name, W_OK, AT_EACCESS) == 0;
}

// The look at entry `index` through the open directory: whether the mask returns it, and with
// what. System calls only, so that it may run on any thread. A look is marked to be taken again
// where the directory's watch would not hear of a change: what a link points at, what happens
// inside a subdirectory, a change made through another name of the same file.
Look LookAt(const Search& search, int directory, size_t index) {
    const char* name = search.Name(index);
    struct stat st;
    ULONG attr;
    bool linked;
    if (!Examine(directory, name, &st, &attr, &linked)) return {};
    const bool again = linked || S_ISDIR(st.st_mode) || st.st_nlink > 1;
    const Look refused{.returned = false, .again = again, .attributes = 0, .facts = {}};
    if (attr & kSpecialAttributes & ~AllowedOf(search.attributes)) return refused;
    if (!Writable(search, directory, name, st)) attr |= FILE_READONLY;
    const ULONG required = RequiredOf(search.attributes);
    if ((attr & required) != required) return refused;
    return {.returned = true, .again = again, .attributes = attr, .facts = FactsOf(st)};
}

// The look at entry `index` as it is now: the one taken ahead when nothing can have changed it since.
Look CurrentLook(const Search& search, size_t index) {
    if (search.ahead) {
        Look look = search.ahead->At(index);
        if (!look.again && !search.read->watch->Touched(search.Name(index))) return look;
    }
    return LookAt(search, search.directory, index);
}

// Fills the buffer with up to *count records of the search's next entries and chains them; the
// last record's oNextEntryOffset is 0. Records never reach past cbBuf.
APIRET FillBatch(Search& search, void* buffer, ULONG cbBuf, PULONG count) {
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    const ULONG wanted = *count;
    ULONG produced = 0;
    size_t offset = 0, last = 0;
    APIRET rc = NO_ERROR;
    if (search.ahead) search.read->watch->CatchUp();
    while (produced < wanted && search.next < search.starts.size()) {
        const Look look = CurrentLook(search, search.next);
        if (!look.returned) {
            ++search.next;
            continue;
        }
        const char* name = search.Name(search.next);
        const size_t length = std::strlen(name);
        const size_t size = kNameOffset + length + 1;
        if (offset + size > cbBuf) {
            if (produced == 0) rc = ERROR_BUFFER_OVERFLOW;
            break;
        }
        FILESTATUS3 status;
        FillFileStatus(look.facts, look.attributes, &status);
        FILEFINDBUF3 record{};
        record.oNextEntryOffset = static_cast<ULONG>(size);
        record.fdateCreation = status.fdateCreation;
        record.ftimeCreation = status.ftimeCreation;
        record.fdateLastAccess = status.fdateLastAccess;
        record.ftimeLastAccess = status.ftimeLastAccess;
        record.fdateLastWrite = status.fdateLastWrite;
        record.ftimeLastWrite = status.ftimeLastWrite;
        record.cbFile = status.cbFile;
        record.cbFileAlloc = status.cbFileAlloc;
        record.attrFile = look.attributes;
        record.cchName = static_cast<UCHAR>(length);
        std::memcpy(record.achName, name, length + 1);
        std::memcpy(bytes + offset, &record, size);
        last = offset;
        offset += size;
        ++produced;
        ++search.next;
    }
    if (produced) {
        const ULONG end = 0;
        std::memcpy(bytes + last + offsetof(FILEFINDBUF3, oNextEntryOffset), &end, sizeof end);
    } else if (rc == NO_ERROR) {
        rc = ERROR_NO_MORE_FILES;
    }
    *count = produced;
    return rc;
}

// The newest read of this directory, when no name has come or gone in it since that read began.
std::shared_ptr<DirectoryRead> SharedRead(const struct stat& here) {
    std::lock_guard<std::mutex> lock(LastReadMutex());
    std::shared_ptr<DirectoryRead> read = LastRead().lock();
    if (!read || read->device != here.st_dev || read->inode != here.st_ino) return nullptr;
    read->watch->CatchUp();
    return read->watch->NamesChanged() ? nullptr : read;
}

// Reads every entry of the open directory, watched from before the first when `watched`. Watching
// a directory costs the host a walk over the entries it holds in memory.
APIRET ReadDirectory(int directory, const struct stat& here, bool watched, std::shared_ptr<DirectoryRead>* out) {
    auto read = std::make_shared<DirectoryRead>();
    read->device = here.st_dev;
    read->inode = here.st_ino;
    if (watched) read->watch = DirectoryWatch::Start(directory);
    int readerFd = dup(directory);
    DIR* reader = readerFd >= 0 ? fdopendir(readerFd) : nullptr;
    if (!reader) {
        if (readerFd >= 0) close(readerFd);
        return ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    }
    errno = 0;
    while (dirent* entry = readdir(reader)) {
        std::string_view name = entry->d_name;
        if (name.size() > CCHMAXPATHCOMP - 1) continue;
        if (read->names.size() + name.size() + 1 > std::numeric_limits<uint32_t>::max()) {
            closedir(reader);
            return ERROR_NOT_ENOUGH_MEMORY;  // more than the 32-bit offsets of the names reach
        }
        read->starts.push_back(static_cast<uint32_t>(read->names.size()));
        read->types.push_back(entry->d_type);
        read->names.append(name);
        read->names.push_back('\0');
    }
    const int readError = errno;
    closedir(reader);
    if (readError) return ErrorFromErrno(readError, ERROR_PATH_NOT_FOUND);
    if (read->watch) {
        std::lock_guard<std::mutex> lock(LastReadMutex());
        LastRead() = read;
    }
    *out = std::move(read);
    return NO_ERROR;
}

// Whether the search is long enough for threads to look ahead, and its looks can be trusted until
// a notification says otherwise. A directory search's entries are all looked at again anyway.
unsigned LookThreadsFor(const Search& search) {
    static const unsigned most = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxLookThreads);
    if (!search.read->watch || (RequiredOf(search.attributes) & FILE_DIRECTORY)) return 0;
    return static_cast<unsigned>(std::min<size_t>(most, search.starts.size() / kLooksPerThread));
}

// Opens the directory of a search pattern and picks the entries whose names match its last
// component.
APIRET StartSearch(std::string_view fileSpec, ULONG attributes, Search* search) {
    Drive* drive = CurrentDrive();
    std::string directory = ".";
    std::string_view pattern = fileSpec;
    size_t separator = fileSpec.find_last_of("\\/:");
    if (separator != std::string_view::npos) {
        Location location;
        APIRET rc = ParseName(fileSpec.substr(0, separator + 1), &location);
        if (rc != NO_ERROR) return rc;
        drive = location.drive;
        directory = HostPath(*drive, location.components);
        pattern = fileSpec.substr(separator + 1);
    }
    if (!drive) return ERROR_INVALID_DRIVE;
    APIRET rc = CheckReady(*drive);
    if (rc != NO_ERROR) return rc;
    if (pattern.empty()) return ERROR_FILE_NOT_FOUND;

    search->directory = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (search->directory < 0) return ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    struct stat here, root;
    if (fstat(search->directory, &here) != 0 || here.st_nlink == 0) return ERROR_PATH_NOT_FOUND;  // removed
    // A drive's root lists neither "." nor "..".
    const bool atRoot =
        stat(drive->root.c_str(), &root) == 0 && root.st_dev == here.st_dev && root.st_ino == here.st_ino;

    // A search for one name (a file the loader opens) gives a record or none: nothing to look at
    // ahead, and nothing another search would share.
    const bool wildcards = pattern.find_first_of("*?") != std::string_view::npos;
    search->read = SharedRead(here);
    if (!search->read && (rc = ReadDirectory(search->directory, here, wildcards, &search->read)) != NO_ERROR) return rc;
    search->attributes = attributes;
    struct statvfs volume;
    search->readOnlyVolume = fstatvfs(search->directory, &volume) == 0 && (volume.f_flag & ST_RDONLY);
    search->uid = geteuid();
    search->gid = getegid();
    const DirectoryRead& read = *search->read;
    for (size_t i = 0; i < read.starts.size(); ++i) {
        const char* name = read.names.data() + read.starts[i];
        if (atRoot && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) continue;
        if (!Matches(pattern, name) || RefusedByType(attributes, read.types[i], name)) continue;
        search->starts.push_back(read.starts[i]);
    }
    if (const unsigned threads = LookThreadsFor(*search))
        search->ahead = std::make_unique<LookAhead>(
            search->starts.size(), threads, search->directory,
            [search](int directory, size_t index) { return LookAt(*search, directory, index); });
    return NO_ERROR;
}

}  // namespace
}  // namespace platform::dos

using namespace platform::dos;

APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                    ULONG ulInfoLevel) {
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM) return ERROR_INVALID_HANDLE;

    auto search = std::make_unique<Search>();
    APIRET rc = StartSearch(pszFileSpec, flAttribute, search.get());
    ULONG count = *pcFileNames;
    if (rc == NO_ERROR) rc = FillBatch(*search, pfindbuf, cbBuf, &count);
    if (rc != NO_ERROR) {
        *pcFileNames = 0;
        return rc;
    }
    if (*phdir == HDIR_SYSTEM) {
        SystemSearch() = std::move(search);  // a search of the system handle ends the one before
    } else {
        HDIR handle = Searches().Add(std::move(search));
        if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
        *phdir = handle;
    }
    *pcFileNames = count;
    return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
    Search* search = FindSearch(hDir);
    if (!search) return ERROR_INVALID_HANDLE;
    if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
    return FillBatch(*search, pfindbuf, cbfindbuf, pcFilenames);
}

APIRET DosFindClose(HDIR hDir) {
    if (hDir == HDIR_SYSTEM) {
        if (!SystemSearch()) return ERROR_INVALID_HANDLE;
        SystemSearch().reset();
        return NO_ERROR;
    }
    return Searches().Remove(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
