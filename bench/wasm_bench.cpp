// The page's core compiled to WebAssembly against the native library, on the same cases
// in one run: calculate_named per case natively, the entry the page computes a case by
// (core.js's column, with every text the result column shows) under node and in headless
// Chromium, each the best of 15 rounds. Prints the ratios.
#ifdef BRIXO_WASM_MODULE
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "payroll/brixo95.h"

namespace {

using Case = std::map<std::string, std::string>;

// Everyday cases of every tax class, pay period and table kind, some net to gross, as the
// page's form sends them: every choice of the form, the day or week count where its table
// has one.
std::vector<Case> bench_cases() {
    std::vector<Case> out;
    for (int k = 0; k < 2000; ++k) {
        const std::string table = std::to_string(k % 5);
        Case c{{"direction", k % 10 == 9 ? "1" : "0"},
               {"pay_period_table", table},
               {"table_kind", std::to_string(1 + k / 5 % 4)},
               {"fund_choice", std::to_string(1 + k / 3 % 5)},
               {"pension_insured", "1"},
               {"unemployment_insured", "1"},
               {"care_insured", "1"},
               {"church_taxable", k % 3 == 0 ? "0" : "1"},
               {"age_relief", "0"},
               {"tax_class", std::to_string(1 + k % 6)},
               {"child_allowances", k % 6 < 4 ? std::to_string(k / 7 % 3) : "0"},
               {"gross_wage", std::to_string(800 + (k * 37) % 9000) + "." + std::to_string(k % 100)}};
        if (table == "2" || table == "3") c["period_count"] = "5";
        out.push_back(std::move(c));
    }
    return out;
}

std::string json_text(const std::string& s) { return "\"" + s + "\""; }  // digits and names only

// What a runner prints: nanoseconds per case, then the cases computed and the sum of their
// net wages in pfennigs, which must be native's (the same cases, the same figures).
struct Run {
    double ns = 0;
    long computed = -1, net_pfennigs = -1;
};
Run run(const std::string& command) {
    Run r;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[128] = {};
    const bool read = std::fgets(buf, sizeof buf, p) != nullptr;
    if (::pclose(p) == 0 && read) std::sscanf(buf, "%lf %ld %ld", &r.ns, &r.computed, &r.net_pfennigs);
    return r;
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
            f << (k ? ",{" : "{");
            bool first = true;
            for (const auto& [name, text] : cases[k]) {
                f << (first ? "" : ",") << json_text(name) << ':' << json_text(text);
                first = false;
            }
            f << '}';
        }
        f << ']';
    }
    // The figures first, untimed: the runners must give the same.
    Run checked{0, 0, 0};
    for (const Case& c : cases) {
        try {
            const std::map<std::string, std::string> out = brixo95::calculate_named(m, c);
            ++checked.computed;
            checked.net_pfennigs += std::lround(std::stod(out.at("net_wage")) * 100);
        } catch (const brixo95::InputError&) {
        }
    }
    double native = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < 15; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (const Case& c : cases) {
                try {
                    benchmark::DoNotOptimize(brixo95::calculate_named(m, c));
                } catch (const brixo95::InputError&) {
                }
            }
            const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            native = std::min(native, took.count() / static_cast<double>(cases.size()));
        }
    }
    const Run node = run("node " BRIXO_BENCH_DIR "/wasm/speed.mjs " BRIXO_WASM_MODULE " " + file.string() + " " + stamm);
    const Run chromium = run(BRIXO_PYTHON " " BRIXO_BENCH_DIR "/wasm/chromium_speed.py " BRIXO_OFFLINE_PAGE " " + file.string() +
                             " 2>/dev/null");
    std::filesystem::remove(file);
    for (const Run& r : {node, chromium})
        if (r.computed != checked.computed || r.net_pfennigs != checked.net_pfennigs) {
            state.SkipWithError("the module's runs did not give native's figures");
            return;
        }
    state.counters["native_ns"] = native;
    state.counters["node_ns"] = node.ns;
    state.counters["chromium_ns"] = chromium.ns;
    state.counters["node_ratio"] = node.ns / native;
    state.counters["chromium_ratio"] = chromium.ns / native;
    std::printf("The page's core per case: native calculate_named %.0f ns, node %.0f ns (%.2f x), Chromium %.0f ns (%.2f x)\n",
                native, node.ns, node.ns / native, chromium.ns, chromium.ns / native);
}
BENCHMARK(BM_WasmAgainstNative)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
