// The export tool over files that amplify memory or time, at the sizes where they hurt most: its
// peak memory and CPU time against each file's size. The goals are a peak of at most 256 MiB and
// at most max(64 MiB, 16 times the file), and at most 1 s of CPU (in a Release build). Each case
// runs the tool once per iteration in a child process and reports, as counters, the file's size,
// the peak, the memory goal, their ratio and the CPU seconds of the child. Programs are among
// them: one of 2 GiB whose icon lies at its end, the rest a hole in the file, which costs what
// the icon costs; and one whose page table points 4,096 resources of 16 MiB at one page.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "support/amplifying_files.h"
#include "support/program_builder.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A file of cb bytes: head at its start, tail at its end, a hole between them (cb 0: head alone).
struct FileImage {
    fixture::Bytes head;
    fixture::Bytes tail;
    uint64_t cb = 0;
    uint64_t Size() const { return cb ? cb : head.size(); }
};

std::string WriteTemp(const FileImage& file) {
    char name[] = "/tmp/tarvelo-bounds-XXXXXX.ico";
    const int fd = mkstemps(name, 4);
    if (fd < 0) return "";
    bool ok = write(fd, file.head.data(), file.head.size()) == static_cast<ssize_t>(file.head.size());
    if (ok && file.cb) {
        const off_t offTail = static_cast<off_t>(file.cb - file.tail.size());
        ok = ftruncate(fd, static_cast<off_t>(file.cb)) == 0 &&
             pwrite(fd, file.tail.data(), file.tail.size(), offTail) == static_cast<ssize_t>(file.tail.size());
    }
    close(fd);
    return ok ? name : "";
}

// An LX DLL of 2 GiB whose one icon lies at its end: built with its pages after its tables, which
// then move to the end of the file.
FileImage ProgramWithItsIconAtTheEnd() {
    fixture::Os2Image image;
    image.colourBitCount = 4;
    FileImage file;
    file.cb = 2ull << 30;
    file.head = fixture::LxIconModule({{1, fixture::Os2Single(fixture::Os2::V2, image)}}, 1);
    const uint32_t offDataPages = fixture::Get32(file.head.data() + 0x80);
    const uint32_t offPageTable = fixture::Get32(file.head.data() + 0x48);
    const uint32_t cPages = fixture::Get32(file.head.data() + 0x14);
    file.tail.assign(file.head.begin() + offDataPages, file.head.end());
    file.head.resize(offDataPages);
    const uint32_t offMoved = static_cast<uint32_t>(file.cb - file.tail.size() - offDataPages);
    for (uint32_t k = 0; k < cPages; ++k) {
        const uint32_t offEntry = offPageTable + 8 * k;
        fixture::Set32(file.head, offEntry, fixture::Get32(file.head.data() + offEntry) + offMoved);
    }
    return file;
}

// 4,096 resources of 16 MiB, all over one object of 32,768 pages whose entries all name one
// compressed page: runs of a byte that is no icon's first.
FileImage PagesEverywhere() {
    const fixture::Bytes runs = {0x00, 0xFF, 0x11, 0x00, 0xFF, 0x11, 0x00, 0x02, 0x11};
    std::vector<fixture::LxPageSpec> pages(32768, fixture::LxPageSpec{5, runs, 0});
    std::vector<fixture::LxResourceSpec> resources;
    for (uint16_t id = 1; id <= 4096; ++id) resources.push_back({1, id, 16u << 20, 1, 0});
    return {fixture::LxModule(pages, resources), {}, 0};
}

// Runs the export tool on the file, its output thrown away; the child's peak RSS and CPU time.
bool RunExport(const std::string& path, const std::string& outDir, double* pPeakMiB, double* pCpuSeconds) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(TARVELO_EXPORT, TARVELO_EXPORT, path.c_str(), outDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    *pPeakMiB = usage.ru_maxrss / 1024.0;
    *pCpuSeconds =
        usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

// The file is made only when its case runs and dropped before the tool starts, so that the
// child's peak, which counts what it shares with this process before the tool replaces it,
// holds no more than the tool's own.
void BM_ExportAmplifyingFile(benchmark::State& state, const std::function<FileImage()>& make) {
    FileImage file = make();
    const std::string path = WriteTemp(file);
    const double fileMiB = file.Size() / kMiB;
    file = FileImage();
    malloc_trim(0);
    char dir[] = "/tmp/tarvelo-bounds-out-XXXXXX";
    if (path.empty() || !mkdtemp(dir)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    double peak = 0, cpu = 0;
    for (auto _ : state) {
        if (!RunExport(path, dir, &peak, &cpu)) state.SkipWithError("the export tool failed");
    }
    const double goal = std::min(256.0, std::max(64.0, 16 * fileMiB));
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_MiB"] = peak;
    state.counters["goal_MiB"] = goal;
    state.counters["peak_per_goal"] = peak / goal;
    state.counters["cpu_s"] = cpu;
    unlink(path.c_str());
    std::filesystem::remove_all(dir);
}

// The files the loader was found to amplify, at the sizes found, and at the 64 MiB read limit.
const bool kRegistered = [] {
    auto addFile = [](std::string name, std::function<FileImage()> make) {
        benchmark::RegisterBenchmark(name.c_str(),
                                     [make](benchmark::State& state) { BM_ExportAmplifyingFile(state, make); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    auto add = [&addFile](std::string name, std::function<fixture::Bytes()> make) {
        addFile(std::move(name), [make] { return FileImage{make(), {}, 0}; });
    };
    // One image as large as the budget allows: the export tool's pels of it come on top.
    add("LargestMonoImage/1984", [] {
        fixture::Os2Image mono;
        mono.cx = mono.cy = 1984;
        return fixture::Os2Single(fixture::Os2::V2, mono);
    });
    for (uint32_t side : {1024u, 1984u, 2896u, 8192u}) {
        const std::string size = std::to_string(side);
        add("SharedImage/" + size,
            [side] { return fixture::Os2ArraySharingOneImage(fixture::LargeColourImage(side), 32); });
        add("SelfLoop/" + size, [side] { return fixture::Os2ArrayLoopingOnItself(fixture::LargeColourImage(side)); });
    }
    for (uint32_t cbPrivate : {2u << 20, 62u << 20}) {
        add("RejectedPng/" + std::to_string(cbPrivate >> 20) + "MiB", [cbPrivate] {
            fixture::WinImage png;
            png.png = fixture::PngWithLargePrivateChunk(2000, 2000, cbPrivate);
            return fixture::WinFileSharingOneImage(1, png, 65535);
        });
    }
    // Entries that all name one PNG that can be decoded, with a large private chunk before its data.
    for (uint32_t side : {1u, 1024u}) {
        add("DecodedPngWith60MiBChunk/" + std::to_string(side), [side] {
            fixture::WinImage png;
            png.png = fixture::WithPrivatePngChunk(
                fixture::EncodePng(side, side, std::vector<uint32_t>(side * side, 0x80FF8000)), 60u << 20);
            return fixture::WinFileSharingOneImage(1, png, 65535);
        });
    }
    // 32 entries, each naming a PNG of its own whose text chunk claims 2 GiB that are not there.
    add("PngsClaimingHugeTextChunks/32", [] { return fixture::WinFileOfPngsClaimingHugeTextChunks(32); });
    // 32 entries, each naming a PNG of its own behind a text chunk of 7 MiB or more: one text
    // holds the PNGs that follow it, up to the image data they share.
    add("PngsBehindOneLargeTextChunk/32", [] { return fixture::PngsBehindOneLargeTextChunk(32, 7u << 20); });
    // 21 entries naming one 1024 x 1024 PNG of 16 bits per channel, interlaced, one naming a copy
    // cut short, and 45 MiB of padding that lets the converter make all of them.
    add("PngCopiesAndATruncatedOne/1024",
        [] { return fixture::PngCopiesAndATruncatedOne(fixture::Interlaced16BitPng(1024), 21, 45u << 20); });
    // Entries that all name one large bitmap: each converted copy is as large as the file.
    using Size = std::pair<uint32_t, uint16_t>;  // side and bits per pel
    for (const Size& size : {Size{1984, 1}, Size{1024, 32}, Size{2048, 32}, Size{4000, 32}}) {
        add("WinSharedBitmap/" + std::to_string(size.first) + "x" + std::to_string(size.second), [size] {
            fixture::WinImage large;
            large.cx = large.cy = size.first;
            large.bitCount = size.second;
            return fixture::WinFileSharingOneImage(1, large, 65535);
        });
    }
    add("Os2v2With1xElement", [] { return fixture::Os2v2ArrayWithA1xElement(); });
    addFile("ProgramWithItsIconAtTheEnd/2GiB", ProgramWithItsIconAtTheEnd);
    addFile("ProgramPagesEverywhere/4096", PagesEverywhere);
    return true;
}();

}  // namespace
