// Zooming a 13-image file from 1x to 8x in the running viewer: the layout, the frame grown to the
// work area, and the repaint of the client, until the window system is idle again. The file is a
// Windows icon like tk_2.ico (64, 48, 32, 24 and 16 pels at 4, 8 and 32 bits per pel), or the file
// named on the command line. Then View > Fit in Window on a 256 x 256 image of 32 bits from 1x:
// the zoom chosen, the layout and the repaint. The goal of each is two frames at 60 Hz, about
// 33 ms.
//
//     zoom_bench [FILE] [benchmark options]     (with DISPLAY set, or QT_QPA_PLATFORM=offscreen)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "program/images.h"
#include "support/icon_builder.h"
#include "win/win_testing.h"

namespace {

using platform::win::testing::RunUntilIdle;

std::string WriteThirteenImageIcon() {
    std::vector<fixture::WinImage> images;
    uint32_t seed = 1;
    for (uint16_t bitCount : {4, 8, 32})
        for (uint32_t cx : {48, 32, 24, 16}) {
            fixture::WinImage image;
            image.cx = image.cy = cx;
            image.bitCount = bitCount;
            image.word4 = 1;
            image.word6 = bitCount;
            image.seed = seed++;
            images.push_back(image);
        }
    fixture::WinImage large;
    large.cx = large.cy = 64;
    large.bitCount = 32;
    images.insert(images.begin(), large);
    fixture::Bytes bytes = fixture::WinFile(1, images);
    char path[] = "/tmp/tarvelo-zoom-XXXXXX.ico";
    int fd = mkstemps(path, 4);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    return path;
}

void ZoomFromOneToEight(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SetZoom(hwndClient, 1);
        RunUntilIdle();
        state.ResumeTiming();
        SetZoom(hwndClient, 8);
        RunUntilIdle();
    }
    state.counters["images"] = static_cast<double>(cImages);
}
BENCHMARK(ZoomFromOneToEight)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void FitInWindow256(benchmark::State& state) {
    fixture::WinImage image;
    image.cx = image.cy = 256;
    image.bitCount = 32;
    image.word4 = 1;
    image.word6 = 32;
    fixture::Bytes bytes = fixture::WinFile(1, {image});
    LoadIconBuffer(bytes.data(), static_cast<ULONG>(bytes.size()), TRUE);
    SetZoom(hwndClient, 1);
    ShowNewImages(hwndClient);
    RunUntilIdle();
    for (auto _ : state) {
        state.PauseTiming();
        SetZoom(hwndClient, 1);
        RunUntilIdle();
        state.ResumeTiming();
        FitZoomToWindow(hwndClient);
        RunUntilIdle();
    }
    state.counters["zoom"] = static_cast<double>(lZoom);
}
BENCHMARK(FitInWindow256)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 && argv[1][0] != '-' ? argv[1] : WriteThirteenImageIcon();
    bool fGenerated = !(argc > 1 && argv[1][0] != '-');
    if (!fGenerated) {
        argv[1] = argv[0];
        argv++;
        argc--;
    }
    benchmark::Initialize(&argc, argv);
    // No settings of the user's: the viewer starts at 1x.
    char configTemplate[] = "/tmp/tarvelo-zoom-config-XXXXXX";
    if (mkdtemp(configTemplate)) setenv("XDG_CONFIG_HOME", configTemplate, 1);
    platform::win::testing::RunWhenIdle({[] {
        RunUntilIdle();
        benchmark::RunSpecifiedBenchmarks();
        WinPostMsg(hwndFrame, WM_CLOSE, MPVOID, MPVOID);
    }});
    PCSZ apszFiles[] = {path.c_str()};
    int rc = RunProgram(1, apszFiles);
    if (fGenerated) std::remove(path.c_str());
    std::remove((std::string(configTemplate) + "/tarvelo/settings").c_str());
    rmdir((std::string(configTemplate) + "/tarvelo").c_str());
    rmdir(configTemplate);
    benchmark::Shutdown();
    return rc;
}
