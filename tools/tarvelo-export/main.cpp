// tarvelo-export [OPTIONS] INPUT... OUTDIR
//
// Converts icon and pointer files, and the icon and pointer resources of programs, with the
// viewer's own loader and composition into PNG files, on several threads, and describes every
// file in one line of JSON on stdout, in input order.
// Exit status: 0 every file converted, 1 any failed (the others are still written), 2 bad
// arguments.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "command_line.h"
#include "common/text_escape.h"
#include "export_file.h"
#include "iconfile/iconfile.h"
#include "inputs.h"
#include "output_tree.h"
#include "progress.h"

namespace {

int Usage(const std::string& problem) {
    std::fprintf(stderr, "tarvelo-export: %s\n%s", EscapeControlBytes(problem).c_str(), kUsage);
    return 2;
}

// stdout written in full, or status 1 with the reason.
int FinishStdout(int rc) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tarvelo-export: cannot write to stdout: %s\n", std::strerror(errno));
        return 1;
    }
    return rc;
}

// Two files whose images would go to the same directory: the later one fails.
void RefuseSharedOutputs(std::vector<ExportJob>& jobs) {
    std::map<std::string, size_t> firstOwner;
    for (size_t i = 0; i < jobs.size(); ++i) {
        ExportJob& job = jobs[i];
        if (!job.error.empty()) continue;
        const auto [it, fNew] = firstOwner.emplace(job.outName, i);
        if (!fNew) job.error = "has the same output directory as " + jobs[it->second].path;
    }
}

// Without -j, a thread for every kFilesPerThread files, up to one per CPU: starting and waking
// a thread costs about what a small file does, and a few files are done sooner on one thread
// (three programs took longer on three threads than on one).
constexpr size_t kFilesPerThread = 4;

unsigned ThreadCount(const ExportOptions& options, size_t cJobs) {
    const size_t cWanted = options.cJobs ? cJobs : (cJobs + kFilesPerThread - 1) / kFilesPerThread;
    long c = options.cJobs ? options.cJobs : sysconf(_SC_NPROCESSORS_ONLN);
    c = std::max(1L, std::min(c, static_cast<long>(cWanted)));
    return static_cast<unsigned>(c);
}

// Tells each file's result as it comes, in input order: its JSON line on stdout, its failure on
// stderr, and the counts for the summary.
class Reporter {
public:
    Reporter(const std::vector<ExportJob>& jobs, bool fSingle, Progress& progress)
        : jobs_(jobs), fSingle_(fSingle), progress_(progress), fStdoutOnTerminal_(isatty(STDOUT_FILENO)) {
        // Lines for a terminal appear as they are made, between redraws of the bar; others are
        // written in large blocks.
        static char szStdout[1 << 16];
        if (!fStdoutOnTerminal_) std::setvbuf(stdout, szStdout, _IOFBF, sizeof szStdout);
    }

    void Report(size_t i, const ExportResult& result) {
        cImages += result.cImages;
        cSkipped += result.cSkipped;
        if (!result.error.empty()) {
            ++cFailed;
            progress_.Message(jobs_[i].path + " " + result.error);
        }
        // One file alone keeps the output of old: its JSON only when it was converted.
        if (fSingle_ && !result.error.empty()) return;
        if (fStdoutOnTerminal_) progress_.Hide();
        std::fputs(result.json.c_str(), stdout);
        std::fputc('\n', stdout);
        if (fStdoutOnTerminal_) std::fflush(stdout);
    }

    size_t cImages = 0;
    size_t cSkipped = 0;
    size_t cFailed = 0;

private:
    const std::vector<ExportJob>& jobs_;
    bool fSingle_;
    Progress& progress_;
    bool fStdoutOnTerminal_;
};

// One thread: each file is converted and told in turn, nothing handed between threads.
void ExportInTurn(const std::vector<ExportJob>& jobs, const ExportOptions& options, const OutputTree& tree,
                  Progress& progress, Reporter& reporter) {
    ParentDirectory parent;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const ExportResult result = ExportFile(jobs[i], options, tree, parent);
        progress.Update(i + 1);
        reporter.Report(i, result);
    }
}

// Results are made on the worker threads in any order and told here in input order.
struct Results {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ExportResult> results;
    std::vector<bool> afDone;
    size_t iNext = 0;  // the next file a worker takes
    size_t cDone = 0;
    size_t iAwaited = 0;  // the result the teller waits for; only its arrival wakes it
};

// cThreads workers convert the files; FALSE when not one of them could be started.
bool ExportOnThreads(const std::vector<ExportJob>& jobs, const ExportOptions& options, const OutputTree& tree,
                     unsigned cThreads, Progress& progress, Reporter& reporter) {
    Results shared;
    shared.results.resize(jobs.size());
    shared.afDone.assign(jobs.size(), false);
    auto work = [&] {
        ParentDirectory parent;
        for (;;) {
            size_t i;
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                if (shared.iNext == jobs.size()) return;
                i = shared.iNext++;
            }
            ExportResult result = ExportFile(jobs[i], options, tree, parent);
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.results[i] = std::move(result);
            shared.afDone[i] = true;
            ++shared.cDone;
            if (i == shared.iAwaited) shared.changed.notify_one();
        }
    };
    std::vector<std::thread> threads;
    try {
        for (unsigned t = 0; t < cThreads; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for still do the work.
    }
    if (threads.empty()) return false;

    for (size_t i = 0; i < jobs.size(); ++i) {
        ExportResult result;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.iAwaited = i;
            while (!shared.afDone[i]) {
                shared.changed.wait_for(lock, std::chrono::milliseconds(100));
                const size_t cDone = shared.cDone;
                lock.unlock();
                progress.Update(cDone);
                lock.lock();
            }
            result = std::move(shared.results[i]);
        }
        reporter.Report(i, result);
    }
    for (std::thread& thread : threads) thread.join();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ExportOptions options;
    std::string problem;
    switch (ParseCommandLine(argc, argv, options, problem)) {
        case CommandLine::Help: std::fputs(kUsage, stdout); return FinishStdout(0);
        case CommandLine::Version: std::printf("tarvelo-export %s\n", TARVELO_VERSION); return FinishStdout(0);
        case CommandLine::Bad: return Usage(problem);
        case CommandLine::Run: break;
    }

    OutputTree tree;
    if (!options.fList && !tree.Open(options.outDir, problem)) {
        std::fprintf(stderr, "tarvelo-export: %s\n", EscapeControlBytes(problem).c_str());
        return 1;
    }
    bool fSingle = false;
    std::vector<ExportJob> jobs = CollectJobs(options.inputs, !options.fNoPrograms, &fSingle);
    if (!fSingle && !options.fList) RefuseSharedOutputs(jobs);

    const HAB hab = WinInitialize(0);
    Progress progress(jobs.size(), !fSingle && !options.fQuiet && isatty(STDERR_FILENO), !fSingle && !options.fQuiet);
    Reporter reporter(jobs, fSingle, progress);
    const unsigned cThreads = ThreadCount(options, jobs.size());
    if (cThreads == 1 || !ExportOnThreads(jobs, options, tree, cThreads, progress, reporter))
        ExportInTurn(jobs, options, tree, progress, reporter);
    progress.Update(jobs.size(), true);
    progress.Finish(reporter.cImages, reporter.cSkipped, reporter.cFailed);
    WinTerminate(hab);
    return FinishStdout(reporter.cFailed ? 1 : 0);
}
