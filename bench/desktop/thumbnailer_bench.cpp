// tarvelo-thumbnailer as the desktop runs it, one whole process per thumbnail, against
// gdk-pixbuf-thumbnailer on the same file: a Windows icon of seven 32-bit images (16 to 256 pels)
// thumbnailed at 128 and 256 pels.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "iconfile/bench_files.h"

extern char** environ;

namespace {

const char kGdkPixbufThumbnailer[] = "/usr/bin/gdk-pixbuf-thumbnailer";

// The icon, written once into a directory of its own that is removed when the process ends.
struct BenchIcon {
    std::string dir;
    std::string path;
    BenchIcon() {
        char name[] = "/tmp/tarvelo-thumbnailer-bench-XXXXXX";
        dir = mkdtemp(name);
        path = dir + "/seven.ico";
        const fixture::Bytes bytes = benchfiles::WinIconSeven32();
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~BenchIcon() { std::filesystem::remove_all(dir); }
};

const std::string& IconPath() {
    static const BenchIcon icon;
    return icon.path;
}

bool RunThumbnailer(const char* program, const std::string& size, const std::string& output) {
    const std::string& input = IconPath();
    char* argv[] = {const_cast<char*>(program),        const_cast<char*>("-s"),
                    const_cast<char*>(size.c_str()),   const_cast<char*>(input.c_str()),
                    const_cast<char*>(output.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Thumbnail(benchmark::State& state, const char* program) {
    if (access(program, X_OK) != 0) {
        state.SkipWithError((std::string(program) + " is not installed").c_str());
        return;
    }
    const std::string size = std::to_string(state.range(0));
    const std::string output = IconPath() + "." + size + ".png";
    for (auto _ : state) {
        // Hosts name a new file for each thumbnail.
        state.PauseTiming();
        unlink(output.c_str());
        state.ResumeTiming();
        if (!RunThumbnailer(program, size, output)) {
            state.SkipWithError("the thumbnailer failed");
            return;
        }
    }
}

void BM_TarveloThumbnailer(benchmark::State& state) { Thumbnail(state, TARVELO_THUMBNAILER); }
void BM_GdkPixbufThumbnailer(benchmark::State& state) { Thumbnail(state, kGdkPixbufThumbnailer); }

BENCHMARK(BM_TarveloThumbnailer)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdkPixbufThumbnailer)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
