// A 256 x 256 blit between display bitmaps against a plain memory copy of the same pels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gpi/gpi_fixture.h"

namespace {

constexpr LONG kSide = 256;

// The baseline is a warm copy between two preallocated buffers that were written beforehand, both
// aligned to a cache line: with a target off that alignment, the C library's copy of large blocks
// runs many times slower on some processors, which would flatter the blit.
void BM_MemcpyPels(benchmark::State& state) {
    constexpr size_t kBytes = kSide * kSide * sizeof(uint32_t);
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t, Free> source(static_cast<uint32_t*>(std::aligned_alloc(64, kBytes)));
    std::unique_ptr<uint32_t, Free> target(static_cast<uint32_t*>(std::aligned_alloc(64, kBytes)));
    std::fill_n(source.get(), kSide * kSide, 0x123456u);
    std::fill_n(target.get(), kSide * kSide, 0u);
    std::memcpy(target.get(), source.get(), kBytes);
    for (auto _ : state) {
        std::memcpy(target.get(), source.get(), kBytes);
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemcpyPels);

// Argument: the raster operation (0xCC SRCCOPY, 0x88 SRCAND).
void BM_BlitPels(benchmark::State& state) {
    gpitest::MemoryPS ps, other;
    const std::vector<uint32_t> pels(kSide * kSide, 0x123456);
    HBITMAP source = gpitest::ColourBitmap(other.hps, kSide, kSide, pels);
    HBITMAP target = gpitest::ColourBitmap(ps.hps, kSide, kSide, pels);
    GpiSetBitmap(ps.hps, target);
    POINTL points[4] = {{0, 0}, {kSide - 1, kSide - 1}, {0, 0}, {kSide, kSide}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(GpiWCBitBlt(ps.hps, source, 4, points, static_cast<LONG>(state.range(0)), BBO_OR));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
    GpiSetBitmap(ps.hps, NULLHANDLE);
    GpiDeleteBitmap(source);
    GpiDeleteBitmap(target);
}
BENCHMARK(BM_BlitPels)->Arg(ROP_SRCCOPY)->Arg(ROP_SRCAND);

}  // namespace
