// Running other programs from the tests: whether one is installed, and what a command prints.
#ifndef TARVELO_TESTS_SUPPORT_RUN_COMMAND_H
#define TARVELO_TESTS_SUPPORT_RUN_COMMAND_H

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline bool IsOnPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output and exit status (standard error joins the output).
inline std::string RunCommand(const std::string& command, int* pstatus) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    *pstatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

#endif
