// Start-up to the first complete menu screen, on the headless console.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "program/program.h"
#include "shell/shell.h"

namespace {

std::filesystem::path bench_folder() {
    // The static makes settings_folder run only on the first call, so both benchmarks here get the
    // same path.
    static const auto dir = settings_folder("brixo_bench_shell");
    return dir;
}

void BM_StartUpToFirstMenu(benchmark::State& state) {
    const auto dir = bench_folder();
    for (auto _ : state) {
        // Console and program are built anew inside the timed loop, so their construction counts
        // towards the start-up time.
        HeadlessConsole con;  // no keys: the first key wait ends the run
        program::Program p(con, dir);
        try {
            shell::run_program(p);
        } catch (const KeyScriptEnded&) {
        }
        benchmark::DoNotOptimize(p.screen.video().cells.data());
    }
}
BENCHMARK(BM_StartUpToFirstMenu);

void BM_MenuBarMove(benchmark::State& state) {
    const auto dir = bench_folder();
    HeadlessConsole con;
    program::Program p(con, dir);
    // Start-up and the first drawing happen once, before the loop, and stay out of the measured
    // time.
    shell::start_up(p);
    shell::draw_main_menu(p);
    for (auto _ : state) {
        // One Down per pass: once it is used up, the next key wait throws KeyScriptEnded, which
        // brings control back here.
        con.push(key::Down);
        try {
            shell::main_menu_keys(p);
        } catch (const KeyScriptEnded&) {
        }
    }
}
BENCHMARK(BM_MenuBarMove);

}  // namespace
