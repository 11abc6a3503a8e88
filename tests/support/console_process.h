// Starts the console runner as a separate process, feeds its standard input and
// collects both output streams, as a user's shell would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ZorvicTest {

struct ProcessOutcome {
    std::string out, err;
    int code = -1;         // exit status, or 128 + signal
    bool signalled = false;
    long peakKiB = 0;      // peak resident memory
};

// In a forked child: becomes `program` with `args` (exit status 127 if that fails).
[[noreturn]] inline void execProgram(const char *program, const std::vector<std::string> &args) {
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
}

// Runs `program` with `args`, `input` on standard input and extra environment
// entries "NAME=value" (NO_COLOR is cleared first). With `merged`, standard error
// goes into the same pipe as standard output, so `out` holds both in order.
// `prepareChild` runs in the child just before the program starts (to redirect a
// stream or set a resource limit, say).
inline ProcessOutcome runProcess(const char *program, const std::vector<std::string> &args,
                                 const std::string &input,
                                 const std::vector<std::string> &env = {},
                                 bool merged = false,
                                 const std::function<void()> &prepareChild = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(merged ? out[1] : err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        unsetenv("NO_COLOR");
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        if (prepareChild)
            prepareChild();
        execProgram(program, args);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
        ADD_FAILURE() << "cannot feed standard input";
    close(in[1]);
    ProcessOutcome result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && poll(fds, 2, 120000) > 0) {
        for (pollfd &p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(p.fd);
                p.fd = -1;
                --open;
            } else {
                (p.fd == out[0] ? result.out : result.err).append(buffer, n);
            }
        }
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signalled = WIFSIGNALED(status);
    result.peakKiB = usage.ru_maxrss;
    return result;
}

} // namespace ZorvicTest
