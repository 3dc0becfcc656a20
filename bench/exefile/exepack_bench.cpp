// The compressed (EXEPACK 2) page decoder's speed in bytes of pages written per second: over the
// compressed pages of the real LX programs beside the project (when they are there), and over a
// page of every token kind in the proportions icon data gives (long runs and copies, short
// literals). The goal is at least 1 GB/s on one core in a Release build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "exefile/exefile.h"

namespace {

constexpr size_t kPage = 4096;

struct StoredPage {
    std::vector<uint8_t> data;
};

// The compressed pages of each LX program among the real ones, read through the listing's tables.
std::vector<StoredPage> RealCompressedPages() {
    std::vector<StoredPage> pages;
    const std::filesystem::path root = std::filesystem::path(TARVELO_REAL_FILES_DIR) / "programs";
    if (!std::filesystem::is_directory(root)) return pages;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ExeMemorySource src(file.data(), file.size());
        ExeListing listing;
        ListExeResources(src, listing);
        if (listing.format != EXEFORMAT_LX || listing.cbPage != kPage) continue;
        for (uint64_t i = 0; i < listing.cPages; ++i) {
            const uint64_t offEntry = listing.offPageTable + 8 * i;
            if (offEntry + 8 > file.size()) break;
            const uint8_t* p = file.data() + offEntry;
            const uint64_t off =
                listing.offDataPages +
                (uint64_t{p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24)} << listing.cPageShift);
            const size_t cb = p[4] | (p[5] << 8);
            if ((p[6] | (p[7] << 8)) != 5 || off + cb > file.size()) continue;
            pages.push_back({std::vector<uint8_t>(file.begin() + off, file.begin() + off + cb)});
        }
    }
    return pages;
}

// One page of tokens: literals, runs, and copies near and far, overlapping and not.
StoredPage MixedPage() {
    StoredPage page;
    std::vector<uint8_t>& d = page.data;
    size_t cbOut = 0;
    auto literal = [&](size_t n) {
        d.push_back(static_cast<uint8_t>(n << 2));
        for (size_t k = 0; k < n; ++k) d.push_back(static_cast<uint8_t>(cbOut + k * 7));
        cbOut += n;
    };
    literal(63);
    while (cbOut + 400 < kPage) {
        d.insert(d.end(), {0x00, 0xC0, 0xFF});  // a run of 192
        cbOut += 192;
        // 11: 1 literal, a copy of 63 from 64 back.
        d.insert(d.end(), {0xC7, 0x0F, 0x04, 0x55});
        cbOut += 64;
        // 10: a copy of 6 from 2 back, overlapping.
        d.insert(d.end(), {0x2E, 0x00});
        cbOut += 6;
        // 01: 2 literals, a copy of 10 from 300 back.
        d.insert(d.end(), {static_cast<uint8_t>(0x01 | (2 << 2) | (7 << 4) | ((300 & 1) << 7)),
                           static_cast<uint8_t>(300 >> 1), 0x12, 0x34});
        cbOut += 12;
        literal(9);
    }
    return page;
}

void Decode(benchmark::State& state, const std::vector<StoredPage>& pages) {
    if (pages.empty()) {
        state.SkipWithError("no pages");
        return;
    }
    std::vector<uint8_t> out(kPage);
    for (const StoredPage& page : pages)
        if (ExpandCompressedPage(page.data.data(), page.data.size(), out.data(), out.size())) {
            state.SkipWithError("a page does not decode");
            return;
        }
    for (auto _ : state) {
        for (const StoredPage& page : pages) {
            ExpandCompressedPage(page.data.data(), page.data.size(), out.data(), out.size());
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pages.size() * kPage));
}

void BM_CompressedPages_RealPrograms(benchmark::State& state) {
    static const std::vector<StoredPage> pages = RealCompressedPages();
    Decode(state, pages);
}
BENCHMARK(BM_CompressedPages_RealPrograms);

void BM_CompressedPages_EveryTokenKind(benchmark::State& state) {
    static const std::vector<StoredPage> pages = {MixedPage()};
    Decode(state, pages);
}
BENCHMARK(BM_CompressedPages_EveryTokenKind);

}  // namespace
