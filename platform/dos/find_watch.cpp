#include "dos/find_watch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "dos/find_ahead.h"

namespace platform::dos {
namespace {

// Every change of an entry that a record shows: its name, type, dates, size and permissions.
constexpr uint32_t kWatched = IN_ATTRIB | IN_MODIFY | IN_ACCESS | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                              IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// After these the watch can no longer tell what changed.
constexpr uint32_t kLost = IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF;

// Local file systems, where every change goes through this kernel and so is notified. Network
// and user-space file systems can change behind its back.
bool NotifiesEveryChange(int directory) {
    static constexpr unsigned long kLocal[] = {
        EXT4_SUPER_MAGIC,  XFS_SUPER_MAGIC,   BTRFS_SUPER_MAGIC, TMPFS_MAGIC,
        RAMFS_MAGIC,       F2FS_SUPER_MAGIC,  MSDOS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC,
        EXFAT_SUPER_MAGIC, ISOFS_SUPER_MAGIC, SQUASHFS_MAGIC,
    };
    struct statfs fs;
    if (fstatfs(directory, &fs) != 0) return false;
    const unsigned long type = static_cast<unsigned long>(fs.f_type);
    return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}

}  // namespace

// The process's one notification queue, made at the first watch and kept to the end, past every
// search: closing a queue waits for the kernel to retire its watches, several milliseconds, while
// removing one watch does not. Two watches of one directory share the kernel's watch and both
// hear each of its events.
class Notifier {
public:
    static Notifier& Instance() {
        static Notifier* notifier = new Notifier;
        return *notifier;
    }

    std::unique_ptr<DirectoryWatch> Add(int directory) {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue < 0 || ForkCount() != forks) return nullptr;
        CatchUp();      // so that what searches that never catch up left in the queue does not pile up
        char path[64];  // the open directory itself, not its path, which may name another by now
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", directory);
        const int descriptor = inotify_add_watch(queue, path, kWatched);
        if (descriptor < 0) return nullptr;
        auto watch = std::make_unique<DirectoryWatch>(descriptor);
        watches.emplace(descriptor, watch.get());
        return watch;
    }

    void Remove(DirectoryWatch* watch) {
        std::lock_guard<std::mutex> lock(mutex);
        auto [first, last] = watches.equal_range(watch->descriptor_);
        for (auto it = first; it != last; ++it) {
            if (it->second == watch) {
                watches.erase(it);
                break;
            }
        }
        if (watches.count(watch->descriptor_) == 0 && ForkCount() == forks) inotify_rm_watch(queue, watch->descriptor_);
    }

    // Hands every queued event to the watches of its directory. The caller holds the mutex.
    void CatchUp() {
        if (ForkCount() != forks) {  // the queue is the parent's too: what it holds is not ours alone
            for (auto& [descriptor, watch] : watches) watch->Lose();
            return;
        }
        alignas(inotify_event) char buffer[16384];
        for (ssize_t length; (length = read(queue, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                at += static_cast<ssize_t>(sizeof event + event.len);
                if (at > length) break;
                const std::string_view nameView(name, strnlen(name, event.len));
                if (event.mask & IN_Q_OVERFLOW) {
                    for (auto& [descriptor, watch] : watches) watch->Lose();
                    continue;
                }
                auto [first, last] = watches.equal_range(event.wd);
                for (auto it = first; it != last; ++it) it->second->Note(event.mask, nameView);
            }
        }
    }

    std::mutex mutex;

private:
    Notifier() : queue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), forks(ForkCount()) {}

    int queue;
    unsigned forks;
    std::unordered_multimap<int, DirectoryWatch*> watches;
};

std::unique_ptr<DirectoryWatch> DirectoryWatch::Start(int directory) {
    if (!NotifiesEveryChange(directory)) return nullptr;
    return Notifier::Instance().Add(directory);
}

DirectoryWatch::~DirectoryWatch() { Notifier::Instance().Remove(this); }

void DirectoryWatch::CatchUp() {
    Notifier& notifier = Notifier::Instance();
    std::lock_guard<std::mutex> lock(notifier.mutex);
    notifier.CatchUp();
}

bool DirectoryWatch::NamesChanged() const {
    std::lock_guard<std::mutex> lock(Notifier::Instance().mutex);
    return namesChanged_;
}

bool DirectoryWatch::Touched(std::string_view name) const {
    if (!noted_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(Notifier::Instance().mutex);
    return allTouched_ || (!touched_.empty() && touched_.count(std::string(name)) != 0);
}

void DirectoryWatch::Note(uint32_t mask, std::string_view name) {
    if (mask & kLost) return Lose();
    if (mask & kNameChanges) namesChanged_ = true;
    // Events of the directory itself carry no name; its own entry is never taken on trust.
    if (!name.empty() && !allTouched_) {
        touched_.emplace(name);
        if (touched_.size() > kTouchedLimit) {
            allTouched_ = true;
            touched_.clear();
        }
    }
    noted_.store(true, std::memory_order_release);
}

void DirectoryWatch::Lose() {
    namesChanged_ = allTouched_ = true;
    touched_.clear();
    noted_.store(true, std::memory_order_release);
}

}  // namespace platform::dos
