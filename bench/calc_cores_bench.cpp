// brixo95 calc on 1, 2 and all the cores this process may use: 10,000,000 gross-to-net
// rows (240 MB of CSV), the real program in a process of its own, pinned with
// sched_setaffinity (its children inherit the set). The runs take turns so that each
// count of cores sees the same machine; the medians' rates, their ratios to one core's,
// each one's peak memory and the machine's load are printed. The output goes to
// /dev/null (calc's own work), and once more to a file (-o) on all cores, where the
// kernel's copy into the page cache is part of it.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "child_peak.h"

namespace {

namespace fs = std::filesystem;

// BRIXO_CALC_BENCH_ROWS makes a smaller run for a quick look.
long row_count() {
    const char* rows = std::getenv("BRIXO_CALC_BENCH_ROWS");
    return rows ? std::max(1L, std::atol(rows)) : 10'000'000L;
}

// The same varied everyday cases as the command line's benchmark.
fs::path cases_file(const fs::path& dir, long rows) {
    const fs::path input = dir / ("cases_" + std::to_string(rows) + ".csv");
    if (fs::exists(input)) return input;
    std::ofstream in(input, std::ios::binary);
    in << "emp,tax_class,child_allowances,church_taxable,gross_wage\n";
    std::mt19937 rng(1995);
    std::string line;
    for (long i = 0; i < rows; ++i) {
        line = std::to_string(i) + ',' + std::to_string(1 + rng() % 6) + ',' + std::to_string(rng() % 7 / 2.0).substr(0, 3) +
               ',' + std::to_string(rng() % 2) + ',' + std::to_string(500 + rng() % 11500) + '.' + std::to_string(rng() % 100) + '\n';
        in << line;
    }
    return input;
}

std::vector<int> allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

void pin(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Setting {
    std::string name;
    std::vector<int> cpus;
    std::vector<std::string> extra;
    std::vector<double> seconds;
    long peak_kB = 0;
};

void BM_CalcOnEveryCore(benchmark::State& state) {
    const fs::path dir = settings_folder("brixo_calc_cores_bench");
    const long rows = row_count();
    const fs::path input = cases_file(dir, rows), output = dir / "results.csv";
    const std::vector<int> all = allowed_cpus();
    if (all.empty()) {
        state.SkipWithError("sched_getaffinity failed");
        return;
    }
    std::vector<Setting> settings{{"1 core", {all[0]}, {}, {}, 0}};
    if (all.size() >= 2) settings.push_back({"2 cores", {all[0], all[1]}, {}, {}, 0});
    if (all.size() > 2) settings.push_back({std::to_string(all.size()) + " cores", all, {}, {}, 0});
    settings.push_back({std::to_string(all.size()) + " cores, -o file", all, {"-o", output.string()}, {}, 0});
    const std::string before = load();
    for (auto _ : state) {
        for (Setting& s : settings) {
            std::vector<std::string> argv{BRIXO95_PATH, "calc", "--stamm", (dir / "Stamm.dat").string(), input.string()};
            argv.insert(argv.end(), s.extra.begin(), s.extra.end());
            pin(s.cpus);
            const ChildRun run = run_measured(argv, true);
            pin(all);
            if (run.status != 0) {
                state.SkipWithError("calc failed");
                return;
            }
            s.seconds.push_back(run.seconds);
            s.peak_kB = std::max(s.peak_kB, run.peak_kB);
        }
        state.SetIterationTime(settings.back().seconds.back());
    }
    fs::remove(output);
    fs::remove(input);
    const double one = rows / median(settings[0].seconds);
    std::printf("calc of %ld rows, load before %s, after %s (1, 5, 15 min)\n", rows, before.c_str(), load().c_str());
    for (const Setting& s : settings) {
        const double rate = rows / median(s.seconds);
        std::printf("  %-22s %9.0f rows/s  %5.2f x one core  median %.2f s of", s.name.c_str(), rate, rate / one,
                    median(s.seconds));
        for (double t : s.seconds) std::printf(" %.2f", t);
        std::printf("  peak %.1f MB\n", static_cast<double>(s.peak_kB) / 1024);
        std::string key = s.name;
        std::replace(key.begin(), key.end(), ' ', '_');
        state.counters[key + "/1"] = rate / one;
        state.counters[key + "_peak_MB"] = static_cast<double>(s.peak_kB) / 1024;
    }
}
BENCHMARK(BM_CalcOnEveryCore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
