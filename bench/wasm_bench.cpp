// The page's core compiled to WebAssembly against the native library, on the same cases
// in one run: calculate_named per case natively, the page's typed entry point (core.js)
// under node and in headless Chromium. Prints the ratios.
#ifdef BRIXO_WASM_MODULE
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "payroll/brixo95.h"

namespace {

using Case = std::map<std::string, std::string>;

// Everyday cases of every tax class, pay period and table kind, some net to gross.
std::vector<Case> bench_cases() {
    std::vector<Case> out;
    for (int k = 0; k < 2000; ++k) {
        Case c{{"tax_class", std::to_string(1 + k % 6)},
               {"pay_period_table", std::to_string(k % 5)},
               {"table_kind", std::to_string(1 + k / 5 % 4)},
               {"child_allowances", k % 6 < 4 ? std::to_string(k / 7 % 3) : "0"},
               {"gross_wage", std::to_string(800 + (k * 37) % 9000) + "." + std::to_string(k % 100)}};
        if (k % 5 == 2 || k % 5 == 3) c["period_count"] = "5";
        if (k % 10 == 9) c["direction"] = "1";
        out.push_back(std::move(c));
    }
    return out;
}

std::string json_text(const std::string& s) { return "\"" + s + "\""; }  // digits and names only

double run_for_number(const std::string& command) {
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return 0;
    char buf[64] = {};
    const bool read = std::fgets(buf, sizeof buf, p) != nullptr;
    return ::pclose(p) == 0 && read ? std::atof(buf) : 0;
}

void BM_WasmAgainstNative(benchmark::State& state) {
    const std::vector<Case> cases = bench_cases();
    const std::string stamm = std::string(BRIXO_DATA_DIR) + "/Stamm.dat";
    const brixo95::Settings m = brixo95::read_settings(stamm);
    const auto file = std::filesystem::temp_directory_path() / "brixo95-wasm-bench-cases.json";
    {
        std::ofstream f(file);
        f << '[';
        for (std::size_t k = 0; k < cases.size(); ++k) {
            f << (k ? ",[" : "[");
            bool first = true;
            for (const auto& [name, text] : cases[k]) {
                f << (first ? "" : ",") << '[' << json_text(name) << ',' << json_text(text) << ']';
                first = false;
            }
            f << ']';
        }
        f << ']';
    }
    double native = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (const Case& c : cases) benchmark::DoNotOptimize(brixo95::calculate_named(m, c));
            const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            native = std::min(native, took.count() / static_cast<double>(cases.size()));
        }
    }
    const double node = run_for_number("node " BRIXO_BENCH_DIR "/wasm/speed.mjs " BRIXO_WASM_MODULE " " + file.string() + " " + stamm);
    const double chromium = run_for_number(BRIXO_PYTHON " " BRIXO_BENCH_DIR "/wasm/chromium_speed.py " BRIXO_OFFLINE_PAGE " " +
                                           file.string() + " 2>/dev/null");
    std::filesystem::remove(file);
    state.counters["native_ns"] = native;
    state.counters["node_ns"] = node;
    state.counters["chromium_ns"] = chromium;
    state.counters["node_ratio"] = node / native;
    state.counters["chromium_ratio"] = chromium / native;
    std::printf("The page's core per case: native calculate_named %.0f ns, node %.0f ns (%.2f x), Chromium %.0f ns (%.2f x)\n",
                native, node, node / native, chromium, chromium / native);
}
BENCHMARK(BM_WasmAgainstNative)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
