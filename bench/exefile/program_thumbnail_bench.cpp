// tarvelo-thumbnailer as the desktop runs it, one whole process per thumbnail at 128 pels: on a
// real program (an LX DLL, a PE program) against the same on the icon that program's thumbnail
// shows, saved as a file of its own. The goal: a program's thumbnail takes at most 1.2 times its
// icon's. The programs are the real ones beside the project; without them nothing runs.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exefile/exefile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program, and its icon written into a directory of its own that goes when the process ends.
struct ProgramAndIcon {
    std::string program;
    std::string icon;
    std::string dir;
    explicit ProgramAndIcon(const std::string& name) {
        program = (fs::path(TARVELO_REAL_FILES_DIR) / "programs" / name).string();
        ExeFileSource src(program.c_str());
        ExeListing listing;
        ListExeResources(src, listing);
        const long i = ChooseExeIconResource(listing);
        std::vector<uint8_t> bytes;
        std::string reason;
        if (i < 0 || !ReadExeResource(src, listing, static_cast<size_t>(i), bytes, reason)) return;
        char szDir[] = "/tmp/tarvelo-program-thumbnail-XXXXXX";
        dir = mkdtemp(szDir);
        icon = dir + "/" + name + (listing.format == EXEFORMAT_PE ? ".ico" : ".ptr");
        FILE* file = std::fopen(icon.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~ProgramAndIcon() {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

const ProgramAndIcon& Files(const std::string& name) {
    static const ProgramAndIcon lx("xwp__icons.dll"), pe("wine__hh.exe");
    return name == "lx" ? lx : pe;
}

bool RunThumbnailer(const std::string& input, const std::string& output) {
    char* argv[] = {const_cast<char*>(TARVELO_THUMBNAILER), const_cast<char*>("-s"),           const_cast<char*>("128"),
                    const_cast<char*>(input.c_str()),       const_cast<char*>(output.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, TARVELO_THUMBNAILER, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Thumbnail(benchmark::State& state, const std::string& which, bool fProgram) {
    const ProgramAndIcon& files = Files(which);
    if (files.icon.empty()) {
        state.SkipWithError("no real program, or no icon in it");
        return;
    }
    const std::string& input = fProgram ? files.program : files.icon;
    const std::string output = files.dir + "/thumbnail.png";
    for (auto _ : state) {
        state.PauseTiming();
        unlink(output.c_str());
        state.ResumeTiming();
        if (!RunThumbnailer(input, output)) {
            state.SkipWithError("the thumbnailer failed");
            return;
        }
    }
}

void BM_Thumbnail_LxProgram(benchmark::State& state) { Thumbnail(state, "lx", true); }
void BM_Thumbnail_LxIcon(benchmark::State& state) { Thumbnail(state, "lx", false); }
void BM_Thumbnail_PeProgram(benchmark::State& state) { Thumbnail(state, "pe", true); }
void BM_Thumbnail_PeIcon(benchmark::State& state) { Thumbnail(state, "pe", false); }
BENCHMARK(BM_Thumbnail_LxProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Thumbnail_LxIcon)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Thumbnail_PeProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Thumbnail_PeIcon)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
