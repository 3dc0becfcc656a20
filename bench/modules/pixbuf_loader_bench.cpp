// gdk-pixbuf loading a 32 x 32 icon in one process: an OS/2 2.x icon through Tarvelo's loader
// module against a Windows icon of the same depth through gdk-pixbuf's own ico loader. Both go
// through a GdkPixbufLoader named by type, from bytes in memory, so that only the loaders differ.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/icon_builder.h"

namespace {

// One bit per pel is a monochrome icon ("IC", a mask alone), as a Windows icon of 1 bit is.
fixture::Bytes Os2Icon(uint16_t bitCount) {
    fixture::Os2Image image;
    image.type = bitCount == 1 ? 0x4349 : 0x4943;  // "IC", "CI"
    image.colourBitCount = bitCount == 1 ? 0 : bitCount;
    return fixture::Os2Single(fixture::Os2::V2, image);
}

fixture::Bytes WindowsIcon(uint16_t bitCount) {
    fixture::WinImage image;
    image.bitCount = bitCount;
    return fixture::WinFile(1, {image});
}

void Load(benchmark::State& state, const char* type, const fixture::Bytes& bytes) {
    for (auto _ : state) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
        if (!loader || !gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) ||
            !gdk_pixbuf_loader_close(loader, nullptr) || !gdk_pixbuf_loader_get_pixbuf(loader)) {
            state.SkipWithError((std::string("the ") + type + " loader failed").c_str());
            if (loader) g_object_unref(loader);
            return;
        }
        benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(gdk_pixbuf_loader_get_pixbuf(loader)));
        g_object_unref(loader);
    }
}

void BM_Os2IconThroughModule(benchmark::State& state) {
    Load(state, "os2ico", Os2Icon(static_cast<uint16_t>(state.range(0))));
}
void BM_WindowsIconThroughIcoLoader(benchmark::State& state) {
    Load(state, "ico", WindowsIcon(static_cast<uint16_t>(state.range(0))));
}

BENCHMARK(BM_Os2IconThroughModule)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowsIconThroughIcoLoader)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

// gdk-pixbuf reads its loaders from the cache GDK_PIXBUF_MODULE_FILE names: one made here over
// the built module and the system's ico loader, before gdk-pixbuf is first used.
int main(int argc, char** argv) {
    char name[] = "/tmp/tarvelo-pixbuf-bench-XXXXXX";
    const std::string dir = mkdtemp(name);
    const std::string cache = dir + "/loaders.cache";
    const std::string command =
        std::string("'" PIXBUF_QUERY_LOADERS "' '" PIXBUF_MODULE "' '" PIXBUF_ICO_MODULE "' > '") + cache + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "pixbuf_loader_bench: gdk-pixbuf-query-loaders failed\n");
        return 1;
    }
    setenv("GDK_PIXBUF_MODULE_FILE", cache.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
