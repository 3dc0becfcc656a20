#include "dos/find_ahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace platform::dos {
namespace {

std::atomic<unsigned> forkCount{0};

}  // namespace

unsigned ForkCount() {
    static const bool counting = [] { return pthread_atfork(nullptr, nullptr, [] { ++forkCount; }) == 0; }();
    (void)counting;
    return forkCount.load(std::memory_order_relaxed);
}

LookAhead::LookAhead(size_t count, unsigned threads, int directory, std::function<Look(int, size_t)> look)
    : directory_(directory), look_(std::move(look)), looks_(count), forks_(ForkCount()) {
    done_ = std::make_unique<std::atomic<bool>[]>(count);
    for (unsigned t = 0; t < threads; ++t) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // the caller takes whatever no thread does
        }
    }
}

LookAhead::~LookAhead() {
    stop_.store(true, std::memory_order_relaxed);
    if (ForkCount() != forks_) {
        // The threads run only in the parent: a child can neither join nor detach them, so it
        // keeps what stands for them.
        static auto* parentsThreads = new std::vector<std::thread>;
        for (std::thread& thread : threads_) parentsThreads->push_back(std::move(thread));
        return;
    }
    for (std::thread& thread : threads_) thread.join();
}

Look LookAhead::At(size_t i) {
    if (ForkCount() == forks_) {
        // Rather than wait for a thread that is still at this entry, take the next untaken chunk.
        while (!done_[i].load(std::memory_order_acquire)) {
            size_t next = claimed_.fetch_add(1, std::memory_order_relaxed);
            if (next >= Chunks()) break;
            LookAtChunk(directory_, next);
        }
    }
    if (done_[i].load(std::memory_order_acquire)) return looks_[i];
    return look_(directory_, i);  // the end is near and a thread is still at it
}

void LookAhead::Work() {
    const int own = openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int directory = own >= 0 ? own : directory_;
    while (!stop_.load(std::memory_order_relaxed)) {
        const size_t chunk = claimed_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= Chunks()) break;
        LookAtChunk(directory, chunk);
    }
    if (own >= 0) close(own);
}

void LookAhead::LookAtChunk(int directory, size_t chunk) {
    const size_t end = std::min(looks_.size(), (chunk + 1) * kChunk);
    for (size_t i = chunk * kChunk; i < end; ++i) {
        looks_[i] = look_(directory, i);
        done_[i].store(true, std::memory_order_release);
    }
}

}  // namespace platform::dos
