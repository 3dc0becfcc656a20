// Runs a check in a child process that has given up root's right to ignore file permissions, so
// that read-only files and unreadable directories behave as they do for a normal user.
#ifndef TARVELO_TESTS_DOS_UNPRIVILEGED_H
#define TARVELO_TESTS_DOS_UNPRIVILEGED_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// check returns an empty string on success, otherwise what went wrong; the result is that text.
template <typename Check>
std::string RunUnprivileged(Check check) {
    std::fflush(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(pipeFds[0]);
        std::string failure;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) failure = "cannot drop root";
        if (failure.empty()) failure = check();
        if (write(pipeFds[1], failure.data(), failure.size()) < 0) {
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the check crashed";
    return failure;
}

#endif
