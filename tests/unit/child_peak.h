#pragma once
// A command run in child processes, with the peak resident memory of the largest of them
// (kB) and the time it took. The peak is each process's own VmHWM, read from /proc as it
// ends (under ptrace, stopped at its exit): wait4's ru_maxrss would count a child's size
// before its exec, which is the size of the process that forked it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun {
    int status = -1;  // the first process's exit status, -1 when it did not exit
    long peak_kB = 0;
    double seconds = 0;
};

inline long high_water_kB(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return 0;
    long kB = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kB) == 1) break;
    std::fclose(f);
    return kB;
}

// argv[0] is the program's path; its output goes to /dev/null, and its messages too when
// quiet. The processes it starts are measured as well (a shell's pipeline, say); the run
// ends when the first one does. Status 126: the child could not be traced.
inline ChildRun run_measured(const std::vector<std::string>& argv, bool quiet = false) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t first = ::fork();
    if (first == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        if (quiet) ::dup2(null, STDERR_FILENO);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
        ::raise(SIGSTOP);  // the parent sets the options before the exec
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(first, &wstatus, 0);
    ::ptrace(PTRACE_SETOPTIONS, first, nullptr,
             PTRACE_O_TRACEEXIT | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, first, nullptr, nullptr);
    for (pid_t pid; (pid = ::waitpid(-1, &wstatus, __WALL)) > 0;) {
        if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) {
            if (pid != first) continue;
            run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
            break;
        }
        const int event = wstatus >> 16;
        int signal = WSTOPSIG(wstatus);
        if (event == PTRACE_EVENT_EXIT) run.peak_kB = std::max(run.peak_kB, high_water_kB(pid));
        // The stops of the tracing itself (events, the trap after an exec, a new process's
        // first stop) pass no signal on.
        if (event != 0 || signal == SIGTRAP || (signal == SIGSTOP && pid != first)) signal = 0;
        ::ptrace(PTRACE_CONT, pid, nullptr, signal);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}
