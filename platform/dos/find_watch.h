// What changed in a directory since a moment: the host's change notifications for one directory,
// so that what was read or looked at ahead of a caller is known to be still what a fresh read
// would give.
#ifndef TARVELO_PLATFORM_DOS_FIND_WATCH_H
#define TARVELO_PLATFORM_DOS_FIND_WATCH_H

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace platform::dos {

class DirectoryWatch {
public:
    // Watches the open directory from now on; nullptr when the host cannot tell every change of it
    // (no notifications, a file system whose changes may come from elsewhere unnoticed, or a
    // forked child, whose notifications its parent would share).
    static std::unique_ptr<DirectoryWatch> Start(int directory);

    explicit DirectoryWatch(int descriptor) : descriptor_(descriptor) {}
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Takes in what happened up to now. Changes whose calls returned before this one are seen.
    void CatchUp();
    // Since the watch started, as far as CatchUp has taken in: whether a name came, went or was
    // renamed (or the notifications were lost), and whether an entry of that name may have
    // changed in any way.
    bool NamesChanged() const;
    bool Touched(std::string_view name) const;

private:
    friend class Notifier;
    // Beyond this many touched names, every name counts as touched.
    static constexpr size_t kTouchedLimit = 4096;

    void Note(uint32_t mask, std::string_view name);
    void Lose();

    int descriptor_;  // the kernel's number for the watched directory
    std::unordered_set<std::string> touched_;
    bool allTouched_ = false;
    bool namesChanged_ = false;
    std::atomic<bool> noted_{false};  // whether anything was noted, so that a quiet watch takes no lock
};

}  // namespace platform::dos

#endif
