/*
 * CollectJobs turns the inputs into one flat list of jobs. An input that is a directory goes to
 * Walk, which recurses depth first and appends to the same list, carrying the path to open and the
 * output name side by side. Any other input becomes a job without a check that it exists, so a
 * missing file fails only when it is converted. A directory that cannot be read becomes a job with
 * its error set, and the walk goes on with the rest.
 */
#include "inputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "exefile/exefile.h"

namespace {

// Device and inode together identify a directory whatever path or link led to it, which comparing
// path strings could not do.
struct DirectoryId {
    dev_t dev;
    ino_t ino;
    bool operator==(const DirectoryId&) const = default;
};

std::string LastComponent(const std::string& path) {
    // Trailing slashes are left out of the name: for "a/b//" end drops from 5 to 3, the slash
    // before it is at 1, and the result is "b".
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    const size_t slash = path.rfind('/', end - 1);
    return path.substr(slash == std::string::npos ? 0 : slash + 1, end - (slash == std::string::npos ? 0 : slash + 1));
}

std::string Join(const std::string& dir, const std::string& name) {
    // An empty dir stands for OUTDIR itself, so the name must not gain a leading slash.
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// What a directory entry is, following symbolic links: a directory, a regular file, or neither
// (a socket, a device, a dangling link), which is passed over as the Open dialog passes it over.
enum class EntryKind { Directory, File, Other };

EntryKind KindOf(int dirFd, const dirent* entry) {
    if (entry->d_type == DT_DIR) return EntryKind::Directory;
    if (entry->d_type == DT_REG) return EntryKind::File;
    // Some file systems report DT_UNKNOWN for every entry, so those need a stat as links do; flags
    // 0 make fstatat follow a link to its target.
    struct stat st;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return EntryKind::Other;
    if (fstatat(dirFd, entry->d_name, &st, 0) != 0) return EntryKind::Other;
    return S_ISDIR(st.st_mode) ? EntryKind::Directory : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Adds the icon and pointer files under path (output names under outName) in name order. A
// directory that is already among its own parents (a link back up) is not entered again.
void Walk(const std::string& path, const std::string& outName, bool fPrograms, std::vector<DirectoryId>& parents,
          std::vector<ExportJob>& jobs) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        // The reason is taken from errno before close, which may change it.
        jobs.push_back({path, outName, std::string("is a directory that cannot be read: ") + std::strerror(errno)});
        if (fd >= 0) close(fd);
        return;
    }
    const DirectoryId id{st.st_dev, st.st_ino};
    // Only the chain of directories above is compared, so one reached through two sibling links is
    // walked under both names.
    if (std::find(parents.begin(), parents.end(), id) != parents.end()) {
        close(fd);
        return;
    }
    // On success the stream owns fd and closedir closes it; only on failure must it be closed
    // here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        jobs.push_back({path, outName, std::string("is a directory that cannot be read: ") + std::strerror(errno)});
        close(fd);
        return;
    }
    std::vector<std::pair<std::string, EntryKind>> entries;
    // errno is cleared before each entry: one that KindOf could not follow is no read error.
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const EntryKind kind = KindOf(dirfd(dir), entry);
        if (kind == EntryKind::Directory || (kind == EntryKind::File && IsSearchedName(entry->d_name, fPrograms)))
            entries.emplace_back(entry->d_name, kind);
    }
    // Saved at once, because closedir may overwrite errno.
    const int errRead = errno;
    closedir(dir);
    if (errRead != 0) {
        // Entries read before the error are dropped: the directory gives this one failed job and
        // none of its files.
        jobs.push_back(
            {path, outName, std::string("is a directory that cannot be read in full: ") + std::strerror(errRead)});
        return;
    }
    // readdir promises no order; sorting by the bytes of the names makes the job order repeatable.
    std::sort(entries.begin(), entries.end());
    parents.push_back(id);
    for (const auto& [name, kind] : entries) {
        if (kind == EntryKind::Directory)
            Walk(Join(path, name), Join(outName, name), fPrograms, parents, jobs);
        else
            jobs.push_back({Join(path, name), Join(outName, name), ""});
    }
    parents.pop_back();
}

}  // namespace

// The name ".ico" alone counts, being four characters long. Only ASCII letters are lowered, so the
// locale has no effect.
bool IsSearchedName(const std::string& name, bool fPrograms) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return ext == ".ico" || ext == ".ptr" || ext == ".cur" || (fPrograms && IsExeFileName(name.c_str()));
}

std::vector<ExportJob> CollectJobs(const std::vector<std::string>& inputs, bool fPrograms, bool* pfSingle) {
    std::vector<ExportJob> jobs;
    struct stat st;
    auto isDirectory = [&](const std::string& input) { return stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode); };
    *pfSingle = inputs.size() == 1 && !isDirectory(inputs[0]);
    if (*pfSingle) {
        jobs.push_back({inputs[0], "", ""});
        return jobs;
    }
    for (const std::string& input : inputs) {
        // Starting each input with no parents means a directory named twice is walked twice.
        std::vector<DirectoryId> parents;
        if (isDirectory(input))
            Walk(input, "", fPrograms, parents, jobs);
        else
            jobs.push_back({input, LastComponent(input), ""});
    }
    return jobs;
}
