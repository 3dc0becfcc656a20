// The entries of a search looked at ahead of its caller, in their order, on a few threads that
// the search owns from its start to its close.
#ifndef TARVELO_PLATFORM_DOS_FIND_AHEAD_H
#define TARVELO_PLATFORM_DOS_FIND_AHEAD_H

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bsedos.h"
#include "dos/file_status.h"

namespace platform::dos {

// What the mask and a look at an entry decided: whether it is returned, and with what. `again`
// marks a look that may be out of date without a notification for its name (a link's target, a
// directory's contents, a file with other names), to be taken again when it is handed out.
struct Look {
    bool returned = false;
    bool again = false;
    ULONG attributes = 0;
    FileFacts facts;
};

// How often this process is a forked child of the one that counted first. A child has none of its
// parent's threads, so what threads or notifications were to do for a search, it does itself.
unsigned ForkCount();

class LookAhead {
public:
    // Looks at entries 0 to count - 1 with look(directory, i), which must make system calls only,
    // on up to `threads` threads started now. Each thread opens the directory again for itself,
    // so that the threads do not contend for one open file.
    LookAhead(size_t count, unsigned threads, int directory, std::function<Look(int, size_t)> look);
    // Stops the threads, each after the few entries it is at, and joins them.
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // The look at entry i, for entries asked for in increasing order: taken by a thread already,
    // or taken now. The caller never waits for a thread: while one is still at entry i, it takes
    // the next untaken chunk itself, and when none is left it looks at entry i too.
    Look At(size_t i);

private:
    static constexpr size_t kChunk = 16;  // entries a thread takes at a time

    void Work();
    void LookAtChunk(int directory, size_t chunk);
    size_t Chunks() const { return (looks_.size() + kChunk - 1) / kChunk; }

    int directory_;
    std::function<Look(int, size_t)> look_;
    std::vector<Look> looks_;
    std::unique_ptr<std::atomic<bool>[]> done_;  // per entry: looks_[i] is written
    std::atomic<size_t> claimed_{0};             // chunks handed out so far, in order
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    unsigned forks_;  // the process's fork count when the threads started
};

}  // namespace platform::dos

#endif
