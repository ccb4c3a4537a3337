// What the terminal backend sends: the whole menu once, then one bar move, which must
// cost only the three changed items and not a redraw of the screen.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.h"
#include "platform/terminal_console.h"
#include "program/program.h"
#include "shell/shell.h"

namespace {

std::filesystem::path bench_folder() {
    static const auto dir = settings_folder("brixo_bench_terminal");
    return dir;
}

void BM_TerminalBytesForOneBarMove(benchmark::State& state) {
    Terminal t;
    TerminalConsole con(t.in, t.out, "xterm-256color");
    program::Program p(con, bench_folder());
    shell::start_up(p);
    shell::draw_main_menu(p);
    p.show();
    const long full = t.sent();
    long move_bytes = 0;
    long moves = 0;
    for (auto _ : state) {
        const long before = t.sent();
        t.type("\x1bOB\r");  // Down, then Enter so that the key loop returns
        shell::main_menu_keys(p);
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
