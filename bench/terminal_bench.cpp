// What the terminal backend sends: the whole menu once, then one bar move, which must
// cost only the three changed items and not a redraw of the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal_console.h"
#include "bench_support.h"
#include "screen/program.h"
#include "shell/shell.h"

namespace {

// A pseudo terminal of 80 x 25: the program holds the slave side, the benchmark types
// keys into the master side and counts the bytes that come out of it.
struct Terminal {
    int master = -1;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    long total = 0;
    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) std::abort();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(slave, TIOCSWINSZ, &size);
        in = ::fdopen(slave, "r");
        out = ::fdopen(::dup(slave), "w");
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        std::fclose(in);
        std::fclose(out);
        ::close(master);
    }
    void type(const char* bytes) {
        if (::write(master, bytes, std::char_traits<char>::length(bytes)) < 0) std::abort();
    }
    // All bytes the program has sent so far.
    long sent() {
        std::fflush(out);
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            total += n;
        }
        return total;
    }
};

std::filesystem::path bench_folder() {
    static const auto dir = settings_folder("brixo_bench_terminal");
    return dir;
}

void BM_TerminalBytesForOneBarMove(benchmark::State& state) {
    Terminal t;
    TerminalConsole con(t.in, t.out, "xterm-256color");
    Program p(con, bench_folder());
    start_up(p);
    draw_main_menu(p);
    p.show();
    const long full = t.sent();
    long move_bytes = 0;
    long moves = 0;
    for (auto _ : state) {
        const long before = t.sent();
        t.type("\x1bOB\r");  // Down, then Enter so that the key loop returns
        main_menu_keys(p);
        p.show();
        move_bytes += t.sent() - before;
        ++moves;
    }
    con.restore();
    state.counters["full_screen_bytes"] = static_cast<double>(full);
    state.counters["bytes_per_move"] = static_cast<double>(move_bytes) / static_cast<double>(moves);
}
BENCHMARK(BM_TerminalBytesForOneBarMove)->Iterations(200);

}  // namespace
