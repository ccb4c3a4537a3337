// Start-up to the first complete menu screen, on the headless console.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "screen/program.h"
#include "shell/shell.h"

namespace {

std::filesystem::path bench_folder() {
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / "brixo_bench_shell";
        std::filesystem::create_directories(d);
        std::ofstream(d / "Stamm.dat", std::ios::binary)
            << "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n"
               "9,7,.15,1000,20,1,0\r\n";
        return d;
    }();
    return dir;
}

void BM_StartUpToFirstMenu(benchmark::State& state) {
    const auto dir = bench_folder();
    for (auto _ : state) {
        HeadlessConsole con;  // no keys: the first key wait ends the run
        Program p(con, dir);
        try {
            run_program(p);
        } catch (const KeyScriptEnded&) {
        }
        benchmark::DoNotOptimize(p.screen.video().cells.data());
    }
}
BENCHMARK(BM_StartUpToFirstMenu);

void BM_MenuBarMove(benchmark::State& state) {
    const auto dir = bench_folder();
    HeadlessConsole con;
    Program p(con, dir);
    start_up(p);
    draw_main_menu(p);
    for (auto _ : state) {
        con.push(key::Down);
        try {
            main_menu_keys(p);
        } catch (const KeyScriptEnded&) {
        }
    }
}
BENCHMARK(BM_MenuBarMove);

}  // namespace
