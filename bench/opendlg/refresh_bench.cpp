// The Open dialog's refresh of its directory and file lists over large directories, against
// listing and sorting the same directory with `ls -f | sort`, and against the floors under a
// refresh: reading the directory, reading it and looking at every entry on four threads, and
// sorting the names. Run with QT_QPA_PLATFORM=offscreen.
// Each benchmark runs five times, interleaved with the others; at the end the program prints the
// ratios against their goals, each the median of the five repetitions' own ratios.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"
#include "os2.h"
#include "resources/ids.h"
#include "win/win_testing.h"

namespace {

// The files are made in shuffled order, so that the directory does not hand them out sorted.
const TempDir& DirectoryOf(int cFiles) {
    static std::map<int, std::unique_ptr<TempDir>> dirs;
    auto& dir = dirs[cFiles];
    if (!dir) {
        dir = std::make_unique<TempDir>();
        std::vector<int> order(cFiles);
        for (int i = 0; i < cFiles; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        char name[32];
        for (int i : order) {
            std::snprintf(name, sizeof name, "Icon%06d.ico", i);
            dir->WriteFile(name, "");
        }
        for (int i = 0; i < 20; ++i) dir->MakeDir("dir" + std::to_string(i));
    }
    return *dir;
}

struct Controls {
    HWND hwndParent, hwndDrives, hwndDirs, hwndFiles;
};

const Controls& OpenDlgControls() {
    static const Controls controls = [] {
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        hptrWait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
        hptrArrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
        Controls c;
        c.hwndParent = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 0, 430, 340, NULLHANDLE, HWND_TOP, 1,
                                       nullptr, nullptr);
        c.hwndDrives = WinCreateWindow(c.hwndParent, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 80, 60, 340, 136,
                                       c.hwndParent, HWND_TOP, IDC_DRIVES, nullptr, nullptr);
        c.hwndDirs = WinCreateWindow(c.hwndParent, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 10, 40, 200, 114,
                                     c.hwndParent, HWND_TOP, IDC_DIRS, nullptr, nullptr);
        c.hwndFiles = WinCreateWindow(c.hwndParent, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 220, 40, 200, 114,
                                      c.hwndParent, HWND_TOP, IDC_FILES, nullptr, nullptr);
        return c;
    }();
    return controls;
}

// One refresh after a directory change: both lists emptied and read again, then drawn.
void BM_Refresh(benchmark::State& state) {
    const Controls& c = OpenDlgControls();
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    platform::dos::SetDriveTable({{.letter = 'C', .root = dir.path()}}, 'C');
    FillLists(c.hwndDrives, c.hwndDirs, c.hwndFiles);
    for (auto _ : state) {
        LONG cFiles = FillLists(c.hwndDrives, c.hwndDirs, c.hwndFiles);
        platform::win::testing::RunUntilIdle();
        if (cFiles != state.range(0)) state.SkipWithError("not every file was listed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LsSort(benchmark::State& state) {
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    const std::string command = "cd '" + dir.path() + "' && ls -f | sort > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ls -f | sort failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floors under a refresh, each over the same directory: reading its names, reading them and
// looking at each on four threads (each through its own opening of the directory), and sorting
// the names once read.
std::vector<std::string> NamesIn(int directory) {
    std::vector<std::string> names;
    if (DIR* reader = fdopendir(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
        while (dirent* entry = readdir(reader)) names.emplace_back(entry->d_name);
        closedir(reader);
    }
    return names;
}

void BM_Getdents(benchmark::State& state) {
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) benchmark::DoNotOptimize(NamesIn(directory));
    close(directory);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetdentsAndStat4(benchmark::State& state) {
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    constexpr size_t kChunk = 16;
    for (auto _ : state) {
        const std::vector<std::string> names = NamesIn(directory);
        std::atomic<size_t> claimed{0};
        auto work = [&] {
            const int own = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            for (size_t begin; (begin = claimed.fetch_add(kChunk)) < names.size();)
                for (size_t i = begin; i < std::min(begin + kChunk, names.size()); ++i)
                    benchmark::DoNotOptimize(fstatat(own, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW));
            close(own);
        };
        std::thread threads[3] = {std::thread(work), std::thread(work), std::thread(work)};
        work();
        for (std::thread& thread : threads) thread.join();
    }
    close(directory);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortNames(benchmark::State& state) {
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::vector<std::string> names = NamesIn(directory);
    close(directory);
    for (auto _ : state) {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr int kRepetitions = 5;

// The refresh and its baseline over the same directory sizes, so that their ratios pair up.
void DirectorySizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
}

BENCHMARK(BM_Refresh)->Apply(DirectorySizes);
BENCHMARK(BM_LsSort)->Apply(DirectorySizes);
void Floor(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
}

BENCHMARK(BM_Getdents)->Apply(Floor);
BENCHMARK(BM_GetdentsAndStat4)->Apply(Floor);
BENCHMARK(BM_SortNames)->Apply(Floor);

// Shows the aggregates of each benchmark and keeps every repetition's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> aggregates;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate)
                aggregates.push_back(run);
            else if (!run.error_occurred)
                times_[run.run_name.function_name + "/" + run.run_name.args][run.repetition_index] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(aggregates);
    }

    // The median over the repetitions of each one's numerator / denominator; nullopt when either
    // was not run.
    std::optional<double> MedianRatio(const std::string& numerator, const std::string& denominator) const {
        auto n = times_.find(numerator), d = times_.find(denominator);
        if (n == times_.end() || d == times_.end()) return std::nullopt;
        std::vector<double> ratios;
        for (const auto& [repetition, time] : n->second)
            if (auto other = d->second.find(repetition); other != d->second.end())
                ratios.push_back(time / other->second);
        if (ratios.empty()) return std::nullopt;
        std::sort(ratios.begin(), ratios.end());
        const size_t middle = ratios.size() / 2;
        return ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    }

private:
    std::map<std::string, std::map<int64_t, double>> times_;  // benchmark/args -> repetition -> time
};

// A goal of 0 prints the ratio without one.
void PrintRatio(const RatioReporter& reporter, const char* label, const char* numerator, const char* denominator,
                double goal = 0) {
    std::optional<double> ratio = reporter.MedianRatio(numerator, denominator);
    if (!ratio) return;
    if (goal > 0)
        std::printf("%-40s %6.2f  (goal <= %g)\n", label, *ratio, goal);
    else
        std::printf("%-40s %6.2f\n", label, *ratio);
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions interleaved unless the command line says otherwise, so that each repetition's
    // ratio compares times taken close together.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nmedians of %d repetitions' ratios:\n", kRepetitions);
    PrintRatio(reporter, "refresh 100,000 / ls -f | sort 100,000:", "BM_Refresh/100000", "BM_LsSort/100000", 1.5);
    PrintRatio(reporter, "refresh 100,000 / refresh 10,000:", "BM_Refresh/100000", "BM_Refresh/10000", 11);
    std::printf("floors under the first, each / ls -f | sort 100,000:\n");
    PrintRatio(reporter, "  getdents alone:", "BM_Getdents/100000", "BM_LsSort/100000");
    PrintRatio(reporter, "  getdents + stat of each, 4 threads:", "BM_GetdentsAndStat4/100000", "BM_LsSort/100000");
    PrintRatio(reporter, "  sorting the names:", "BM_SortNames/100000", "BM_LsSort/100000");
    return 0;
}
