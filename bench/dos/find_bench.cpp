// Listing a directory through DosFindFirst/DosFindNext in the Open dialog's batches, against a
// bare readdir of the same directory.
#include <dirent.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"

namespace {

// Makes a directory of empty files the first time a count is asked for and keeps it until the
// process ends, so benchmarks with the same count share it and the creation stays outside their
// timed loops.
const TempDir& DirectoryOf(int files) {
    static std::map<int, std::unique_ptr<TempDir>> dirs;
    auto& dir = dirs[files];
    if (!dir) {
        dir = std::make_unique<TempDir>();
        for (int i = 0; i < files; ++i) dir->WriteFile("icon" + std::to_string(i) + ".ico", "");
    }
    return *dir;
}

// One search in batches of `batch` records with room for the longest names, the Open dialog's
// being 71: files only (mask 0) or directories only (0x1010).
void ListAll(benchmark::State& state, ULONG attributes, ULONG batch = 71) {
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    // Puts the directory at the root of drive C, so that the bare "*.*" below searches it.
    platform::dos::SetDriveTable({{.letter = 'C', .root = dir.path()}}, 'C');
    // For the default batch this is 71 * 286 = 20,306 bytes.
    const ULONG size = batch * 286;
    std::vector<unsigned char> buffer(size);
    for (auto _ : state) {
        HDIR hdir = HDIR_CREATE;
        // count goes in as the most records wanted and comes back as the number found.
        ULONG count = batch, total = 0;
        APIRET rc = DosFindFirst("*.*", &hdir, attributes, buffer.data(), size, &count, FIL_STANDARD);
        while (rc == NO_ERROR) {
            total += count;
            // A batch that is not full is the last. With 1,000 files, 14 batches of 71 give 994
            // and the next brings 6, which ends the loop without another call. After a full batch
            // count still equals batch, so it can be passed on as it is.
            if (count != batch) break;
            rc = DosFindNext(hdir, buffer.data(), size, &count);
        }
        // The loop ends with NO_ERROR after a short batch, or with ERROR_NO_MORE_FILES when the
        // files fill the batches exactly. Both must close the search, or each iteration would
        // leave a handle open.
        if (rc == NO_ERROR || rc == ERROR_NO_MORE_FILES) DosFindClose(hdir);
        benchmark::DoNotOptimize(total);
    }
    // Counts the files in the directory, not the records returned, so the directories-only search
    // is rated by the files it passes over.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindFiles(benchmark::State& state) { ListAll(state, FILE_NORMAL); }
void BM_FindFilesInBatchesOf1024(benchmark::State& state) { ListAll(state, FILE_NORMAL, 1024); }
void BM_FindDirectories(benchmark::State& state) { ListAll(state, MUST_HAVE_DIRECTORY | FILE_DIRECTORY); }

void BM_Readdir(benchmark::State& state) {
    const TempDir& dir = DirectoryOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DIR* d = opendir(dir.path().c_str());
        // Reads a byte of every name, and so also counts the "." and ".." entries.
        size_t total = 0;
        while (dirent* entry = readdir(d)) total += entry->d_name[0] != 0;
        closedir(d);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FindFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFilesInBatchesOf1024)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindDirectories)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Readdir)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
