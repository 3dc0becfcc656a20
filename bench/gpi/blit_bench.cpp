// A 256 x 256 blit between display bitmaps against a plain memory copy of the same pels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gpi/gpi_fixture.h"

namespace {

constexpr LONG kSide = 256;

void BM_MemcpyPels(benchmark::State& state) {
    std::vector<uint32_t> source(kSide * kSide, 0x123456), target(kSide * kSide);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), target.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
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
