// Loading and composing whole files, from the file system through LoadIconFile, and libpng
// decoding the same PNG alone for comparison.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "iconfile/bench_files.h"
#include "iconfile/iconfile.h"
#include "program/handles.h"
#include "program/images.h"

namespace {

// Writes the bytes to a file under /tmp once per benchmark and removes it afterwards.
class BenchFile {
public:
    explicit BenchFile(const fixture::Bytes& bytes) {
        char name[] = "/tmp/tarvelo-bench-XXXXXX.ico";
        const int fd = mkstemps(name, 4);
        if (fd >= 0) {
            if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path_.clear();
            close(fd);
            path_ = name;
        }
    }
    ~BenchFile() { unlink(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

void LoadAndCompose(benchmark::State& state, const fixture::Bytes& bytes, LONG cExpected) {
    if (hab == NULLHANDLE) hab = WinInitialize(0);
    BenchFile file(bytes);
    for (auto _ : state) {
        LoadIconFile(file.path(), TRUE);
        benchmark::DoNotOptimize(aImages[0].hbmImage);
    }
    if (cImages != cExpected) state.SkipWithError("unexpected number of images");
    ReleaseIconFile();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadOS2Array32Colour64(benchmark::State& state) { LoadAndCompose(state, benchfiles::Os2Array32(), 32); }
BENCHMARK(BM_LoadOS2Array32Colour64);

void BM_LoadWinIcon8BitAnd256Bitmap(benchmark::State& state) {
    LoadAndCompose(state, benchfiles::WinIconBitmap256(), 4);
}
BENCHMARK(BM_LoadWinIcon8BitAnd256Bitmap);

void BM_LoadWinIcon8BitAnd256Png(benchmark::State& state) { LoadAndCompose(state, benchfiles::WinIconPng256(), 4); }
BENCHMARK(BM_LoadWinIcon8BitAnd256Png);

void BM_LoadWinIcon256PngOnly(benchmark::State& state) { LoadAndCompose(state, benchfiles::WinIconPngOnly(), 1); }
BENCHMARK(BM_LoadWinIcon256PngOnly);

// libpng alone: the same PNG from memory into a new block of 32-bit pels, as a decoder hands out.
void BM_LibpngDecode256(benchmark::State& state) {
    const fixture::Bytes png = benchfiles::Png256();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> pels(new uint8_t[256 * 256 * 4]);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pels.get(), 0, nullptr);
        benchmark::DoNotOptimize(pels.get());
    }
}
BENCHMARK(BM_LibpngDecode256);

}  // namespace
