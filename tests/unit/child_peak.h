#pragma once
// A command run in a child process, with its own peak resident memory (kB) and the time
// it took, by way of the small helper peak_of (tests/peak_of.cpp): wait4's ru_maxrss of
// a child forked from this process would count this process's size before the exec.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#ifndef BRIXO_PEAK_OF_PATH
#error "the build names the peak_of helper"
#endif

struct ChildRun {
    int status = -1;  // the command's exit status, -1 when it did not exit or was not run
    long peak_kB = 0;
    double seconds = 0;
};

// argv[0] is the program's path; its output goes to /dev/null, and its messages too when
// quiet. The processes it starts count as well: the peak is the largest of them (a
// shell's pipeline, say).
inline ChildRun run_measured(const std::vector<std::string>& argv, bool quiet = false) {
    std::vector<const char*> args{BRIXO_PEAK_OF_PATH};
    if (quiet) args.push_back("-q");
    for (const std::string& a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::execv(args[0], const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun run;
    if (std::sscanf(said.c_str(), "%d %ld %lf", &run.status, &run.peak_kB, &run.seconds) != 3) return {};
    return run;
}
