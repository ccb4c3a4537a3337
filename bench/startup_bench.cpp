// Start-up: the program on a pseudo terminal of 80 x 25 from its start to its first full
// screen (the main menu's frame drawn to its last corner), against a minimal ncursesw
// program that draws one framed screen, each started afresh in a process of its own,
// alternately. The ratio of the medians is printed. BRIXO_BENCH_PROGRAM names another
// build of the program to measure instead (an older one, for before and after).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace {

// Seconds from the start of `program` until its output holds the frame's last corner.
double seconds_to_first_screen(const std::string& program, const std::filesystem::path& folder) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
    const std::string slave_name = ::ptsname(master);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(slave, TIOCSWINSZ, &size);
        ::ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        char term[] = "TERM=xterm-256color", lang[] = "LANG=C.UTF-8";
        char* env[] = {term, lang, nullptr};
        ::execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), env);
        ::_exit(127);
    }
    const std::string corner = "\xe2\x95\x9d";  // ╝
    std::string seen;
    char buf[4096];
    while (seen.find(corner) == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    return seen.find(corner) == std::string::npos ? -1 : seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StartUpAgainstMinimalNcurses(benchmark::State& state) {
    const auto folder = settings_folder("brixo_bench_startup");
    const char* other = std::getenv("BRIXO_BENCH_PROGRAM");
    const std::string program = other != nullptr ? other : BRIXO95_PATH;
    std::vector<double> brixo, minimal;
    for (auto _ : state) {
        const double b = seconds_to_first_screen(program, folder);
        const double m = seconds_to_first_screen(MINIMAL_NCURSES_PATH, folder);
        if (b < 0 || m < 0) {
            state.SkipWithError("no full screen came");
            return;
        }
        brixo.push_back(b);
        minimal.push_back(m);
    }
    state.counters["brixo95_ms"] = median(brixo) * 1e3;
    state.counters["minimal_ms"] = median(minimal) * 1e3;
    state.counters["ratio"] = median(brixo) / median(minimal);
    state.counters["best_ratio"] = *std::min_element(brixo.begin(), brixo.end()) /
                                   *std::min_element(minimal.begin(), minimal.end());
}
BENCHMARK(BM_StartUpAgainstMinimalNcurses)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
