// peak_of [-q] PROGRAM [ARG...]: runs the program in a child process, its output to
// /dev/null (its messages too with -q), and prints its exit status (-1 when it did not
// exit), the peak resident memory in kB of the largest process of it and its children,
// and the seconds it took. A process forked from a big one counts that one's size until
// its exec; forked from this small one, the figure is the program's own. Built without
// the sanitizers, so that it stays small in every build.
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool quiet = argc > 1 && std::strcmp(argv[1], "-q") == 0;
    char** command = argv + (quiet ? 2 : 1);
    if (*command == nullptr) return 2;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        if (quiet) ::dup2(null, STDERR_FILENO);
        ::execv(command[0], command);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return 2;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %ld %.6f\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss, seconds);
    return 0;
}
