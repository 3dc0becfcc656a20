// tarvelo-make making the usual four-size OS/2 icon (40, 32, 20 and 16 pels, 256 colours) from a
// 256 x 256 PNG, one whole process per icon, against ImageMagick making a Windows icon of the same
// sizes from it.
// Usage: make_bench [benchmark options] PNG
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char kConvert[] = "/usr/bin/convert";
std::string g_png;

bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Make(benchmark::State& state, const std::vector<std::string>& args) {
    if (access(args[0].c_str(), X_OK) != 0) {
        state.SkipWithError((args[0] + " is not installed").c_str());
        return;
    }
    for (auto _ : state) {
        if (!Run(args)) {
            state.SkipWithError("the program failed");
            return;
        }
    }
}

void BM_TarveloMake(benchmark::State& state) {
    Make(state, {TARVELO_MAKE, "--sizes", "40,32,20,16", g_png, g_png + ".tarvelo.ico"});
}

void BM_ImageMagick(benchmark::State& state) {
    Make(state, {kConvert, g_png, "-define", "icon:auto-resize=40,32,20,16", g_png + ".magick.ico"});
}

BENCHMARK(BM_TarveloMake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench [benchmark options] PNG\n");
        return 2;
    }
    g_png = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
