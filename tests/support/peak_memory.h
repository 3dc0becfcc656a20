// Peak memory for the tests, as the kernel counts resident pages: what an action adds to this
// process's peak, and the peak of a program run to its end. Bounds on memory are checked by these
// figures, never by time.
#ifndef TARVELO_TESTS_SUPPORT_PEAK_MEMORY_H
#define TARVELO_TESTS_SUPPORT_PEAK_MEMORY_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

constexpr long long kMiB = 1024 * 1024;

// The figure of a "Key:  N kB" line of /proc/self/status, in bytes; -1 without it.
inline long long ProcessStatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
    return -1;
}

// How far the peak of this process's resident memory rises above what was resident when the
// action began, in bytes: the peak is reset first (/proc/self/clear_refs), so that what came
// before does not hide it. None when it cannot be reset.
inline std::optional<long long> PeakGrowthOf(const std::function<void()>& action) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush)) return std::nullopt;
    }
    const long long before = ProcessStatusBytes("VmRSS");
    action();
    const long long peak = ProcessStatusBytes("VmHWM");
    if (before < 0 || peak < 0) return std::nullopt;
    return peak - before;
}

// The peak resident memory of the program run with args to its end, its output thrown away, in
// bytes; none when it could not be run. The figure counts what the child shares with this process
// before the program replaces it, which a run of the same program on a small file measures too.
// *pstatus is its exit status.
inline std::optional<long long> ProgramPeak(const std::string& program, const std::vector<std::string>& args,
                                            int* pstatus) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    *pstatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// How much higher the program's peak is on `file` than on `small`, a file it reads with little
// memory, each given as the arguments that argsFor(path) makes; none when either could not be run
// or the run on `small` failed. *pstatus is the exit status of the run on `file`.
inline std::optional<long long> ProgramPeakAboveSmallFile(
    const std::string& program, const std::function<std::vector<std::string>(const std::string&)>& argsFor,
    const std::string& small, const std::string& file, int* pstatus) {
    int smallStatus = 0;
    const std::optional<long long> baseline = ProgramPeak(program, argsFor(small), &smallStatus);
    const std::optional<long long> peak = ProgramPeak(program, argsFor(file), pstatus);
    if (!baseline || !peak || smallStatus != 0) return std::nullopt;
    return *peak - *baseline;
}

}  // namespace fixture

#endif
