// Filling a list with 100,000 file names: the item store's sorted insertion and appending, next
// to a plain vector kept sorted by binary search and insert (one shift of the tail per item).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "win/item_store.h"

namespace {

using platform::win::CompareItems;
using platform::win::ItemStore;
using platform::win::SortOrder;

constexpr size_t kNames = 100000;

// Names like "Kq3vz_a1.ico": 4 to 16 letters, digits and marks, mixed case, a three-letter extension.
const std::vector<std::string>& RandomNames() {
    // Built once, at the first call, and shared by the four benchmarks, so they take the same
    // names in the same order. Each of them calls this before its timed loop, which keeps the
    // generation out of the figures.
    static const std::vector<std::string> names = [] {
        static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
        static constexpr const char* kExtensions[] = {".ico", ".ptr", ".cur", ".txt"};
        // The fixed seed repeats the same sequence of names on every run, so runs can be compared.
        std::mt19937 rng(42);
        std::uniform_int_distribution<size_t> length(4, 16);
        // sizeof counts the terminating null: 64 characters give 65, and 65 - 2 = 63 is the last
        // valid index, because the distribution includes its upper bound.
        std::uniform_int_distribution<size_t> pick(0, sizeof(kChars) - 2);
        std::vector<std::string> out;
        out.reserve(kNames);
        for (size_t i = 0; i < kNames; ++i) {
            std::string name(length(rng), ' ');
            for (char& c : name) c = kChars[pick(rng)];
            out.push_back(name + kExtensions[rng() % 4]);
        }
        return out;
    }();
    return names;
}

void BM_ItemStoreInsertSorted(benchmark::State& state) {
    const auto& names = RandomNames();
    for (auto _ : state) {
        // A new store for each iteration, so every fill starts empty; building and destroying it
        // are part of the time.
        ItemStore store;
        // The position holds only for the store as it stands now, so it is looked up again for
        // every name, just before that name goes in.
        for (const std::string& name : names) store.Insert(store.SortedPosition(name, SortOrder::Ascending), name);
        benchmark::DoNotOptimize(store.Size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ItemStoreInsertSorted)->Unit(benchmark::kMillisecond);

void BM_ItemStoreAppend(benchmark::State& state) {
    const auto& names = RandomNames();
    for (auto _ : state) {
        ItemStore store;
        // Size() as the position is one past the last item, so each name lands at the end and no
        // search is made.
        for (const std::string& name : names) store.Insert(store.Size(), name);
        benchmark::DoNotOptimize(store.Size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ItemStoreAppend)->Unit(benchmark::kMillisecond);

// Reference: a vector kept sorted by the same collation.
void BM_VectorInsertSorted(benchmark::State& state) {
    const auto& names = RandomNames();
    // A strict "less than", as upper_bound needs. Names that compare equal go in after those
    // already there.
    auto before = [](const std::string& a, const std::string& b) { return CompareItems(a, b) < 0; };
    for (auto _ : state) {
        std::vector<std::string> items;
        for (const std::string& name : names)
            items.insert(std::upper_bound(items.begin(), items.end(), name, before), name);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_VectorInsertSorted)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State& state) {
    const auto& names = RandomNames();
    for (auto _ : state) {
        // Nothing is reserved, so the vector's regrowth is timed along with the copies.
        std::vector<std::string> items;
        for (const std::string& name : names) items.push_back(name);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);

}  // namespace
