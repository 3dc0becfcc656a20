// Results of a slow function of an index, worked out on a few threads ahead of a reader that
// takes them in increasing order: a search looks at its directory's entries (one stat each) while
// the program is still busy with the records handed out before.
#ifndef TARVELO_PLATFORM_DOS_READ_AHEAD_H
#define TARVELO_PLATFORM_DOS_READ_AHEAD_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::dos {

// compute(i) for every i in [first, end): the threads take chunks of indices in order. The reader
// works out a chunk itself when no thread has taken it yet; while a thread is at the one it needs,
// it works on the next untaken chunk instead of waiting, so all is done even without threads and a
// reader that is quicker than the threads adds itself to them. compute runs on other threads: it
// must touch nothing shared but what it only reads.
template <typename T>
class ReadAhead {
public:
    ReadAhead(size_t first, size_t end, std::function<T(size_t)> compute, unsigned threads)
        : first_(first),
          compute_(std::move(compute)),
          results_(end - first),
          states_(std::make_unique<std::atomic<int>[]>((end - first + kChunk - 1) / kChunk)),
          chunks_((end - first + kChunk - 1) / kChunk) {
        for (size_t c = 0; c < chunks_; ++c) states_[c].store(kFree, std::memory_order_relaxed);
        for (unsigned t = 0; t < threads; ++t) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads; the reader does the rest
            }
        }
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() {
        stop_.store(true, std::memory_order_relaxed);
        for (std::thread& thread : threads_) thread.join();
    }

    // compute(index), first <= index < end. Only the reader calls it.
    const T& At(size_t index) {
        const size_t chunk = (index - first_) / kChunk;
        std::atomic<int>& state = states_[chunk];
        for (int now; (now = state.load(std::memory_order_acquire)) != kDone;) {
            if (now == kFree) {
                if (Claim(chunk)) Compute(chunk);
            } else if (!TakeNext()) {
                state.wait(now, std::memory_order_acquire);
            }
        }
        return results_[index - first_];
    }

private:
    static constexpr size_t kChunk = 64;
    static constexpr int kFree = 0, kTaken = 1, kDone = 2;

    bool Claim(size_t chunk) {
        int expected = kFree;
        return states_[chunk].compare_exchange_strong(expected, kTaken, std::memory_order_acquire);
    }

    void Compute(size_t chunk) {
        const size_t begin = chunk * kChunk, end = std::min(begin + kChunk, results_.size());
        for (size_t i = begin; i < end; ++i) results_[i] = compute_(first_ + i);
        states_[chunk].store(kDone, std::memory_order_release);
        states_[chunk].notify_all();
    }

    // Works out the next chunk in order unless someone has taken it; false when none is left.
    bool TakeNext() {
        const size_t chunk = next_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= chunks_) return false;
        if (Claim(chunk)) Compute(chunk);
        return true;
    }

    void Work() {
        while (!stop_.load(std::memory_order_relaxed) && TakeNext()) {}
    }

    const size_t first_;
    const std::function<T(size_t)> compute_;
    std::vector<T> results_;
    std::unique_ptr<std::atomic<int>[]> states_;
    const size_t chunks_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;  // last, so that they start after everything they use
};

}  // namespace platform::dos

#endif
