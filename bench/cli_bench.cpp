// Speed of the command line. brixo95 calc on 1,000,000 gross-to-net rows, side by side
// with reading the same CSV through the same reader and writing the same output bytes
// without computing (the I/O limit), and with a plain copy of the bytes; brixo95 table
// 1 0 1000000, to set beside BM_PrintMonthlyTable (the printed table of that range); the
// JSON Lines output against the CSV output of the same rows, in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "cli/command_line.h"
#include "records/csv.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 1000000;

struct Files {
    fs::path dir = fs::temp_directory_path() / ("brixo_cli_bench_" + std::to_string(std::random_device{}()));
    fs::path stamm = dir / "Stamm.dat", input = dir / "cases.csv", output = dir / "results.csv";
    Files() {
        fs::create_directories(dir);
        std::ofstream(stamm, std::ios::binary)
            << "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
        // Varied everyday cases: every class, some children, with and without church tax.
        std::ofstream in(input, std::ios::binary);
        in << "emp,tax_class,child_allowances,church_taxable,gross_wage\n";
        std::mt19937 rng(1995);
        for (int i = 0; i < kRows; ++i)
            in << i << ',' << 1 + rng() % 6 << ',' << rng() % 7 * 0.5 << ',' << rng() % 2 << ',' << 500 + rng() % 11500
               << '.' << rng() % 100 << '\n';
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Files& files() {
    static const Files f;
    return f;
}

int run(const std::vector<std::string>& args, const fs::path& output) {
    std::istringstream in;
    std::ofstream out(output, std::ios::binary);
    std::ostringstream err;
    cli::Io io(in, out, err);
    return cli::run_command_line(args, io);
}

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_CalcMillionRows(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state)
        if (run({"calc", "--stamm", f.stamm.string(), f.input.string()}, f.output) != 0) state.SkipWithError("calc failed");
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The output calc writes for the input, made once.
const std::string& calc_output() {
    static const std::string bytes = [] {
        const Files& f = files();
        run({"calc", "--stamm", f.stamm.string(), f.input.string()}, f.output);
        return slurp(f.output);
    }();
    return bytes;
}

void BM_ReadCsvWriteSameBytes(benchmark::State& state) {
    const Files& f = files();
    const std::string& bytes = calc_output();
    for (auto _ : state) {
        std::ifstream in(f.input, std::ios::binary);
        records::CsvReader reader(in);
        records::RowBatch batch;
        std::ofstream out(f.output, std::ios::binary);
        std::size_t rows = 0, written = 0;
        while (reader.read(batch, 4096)) {
            rows += batch.rows();
            // The output in step with the input, as calc writes it.
            const std::size_t upto = std::min(bytes.size(), bytes.size() / (kRows + 1) * rows);
            out.write(bytes.data() + written, static_cast<std::streamsize>(upto - written));
            written = upto;
            batch.clear();
        }
        out.write(bytes.data() + written, static_cast<std::streamsize>(bytes.size() - written));
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ReadCsvWriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyBytesOnly(benchmark::State& state) {
    const Files& f = files();
    const std::string& bytes = calc_output();
    for (auto _ : state) {
        std::string input = slurp(f.input);
        std::ofstream(f.output, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(input);
    }
}
BENCHMARK(BM_CopyBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds of one calc run with these extra arguments.
double timed_calc(const fs::path& input, std::vector<std::string> extra) {
    const Files& f = files();
    std::vector<std::string> args{"calc", "--stamm", f.stamm.string(), input.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto t = std::chrono::steady_clock::now();
    if (run(args, f.output) > 1) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The same rows as CSV and as JSON Lines, taken in turn so both see the same machine.
void jsonl_against_csv(benchmark::State& state, const fs::path& input, const char* what) {
    std::vector<double> csv, jsonl;
    for (auto _ : state) {
        csv.push_back(timed_calc(input, {}));
        jsonl.push_back(timed_calc(input, {"--format", "jsonl"}));
        state.SetIterationTime(jsonl.back());
        if (csv.back() < 0 || jsonl.back() < 0) state.SkipWithError("calc failed");
    }
    const double csv_ms = 1000 * median(csv), jsonl_ms = 1000 * median(jsonl);
    state.counters["csv_ms"] = csv_ms;
    state.counters["jsonl_ms"] = jsonl_ms;
    state.counters["jsonl/csv"] = jsonl_ms / csv_ms;
    std::printf("calc %s: csv %.1f ms, jsonl %.1f ms, jsonl/csv %.2f\n", what, csv_ms, jsonl_ms, jsonl_ms / csv_ms);
}

void BM_CalcJsonlAgainstCsv(benchmark::State& state) { jsonl_against_csv(state, files().input, "1,000,000 rows"); }
BENCHMARK(BM_CalcJsonlAgainstCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One case in a row of 100,000 passed-through columns: linear in the width, or not.
void BM_CalcJsonlAgainstCsvWideRow(benchmark::State& state) {
    const fs::path wide = files().dir / "wide.csv";
    if (!fs::exists(wide)) {
        std::string head = "tax_class,gross_wage", row = "1,4000";
        for (int k = 0; k < 100000; ++k) head += ",c" + std::to_string(k), row += ",v" + std::to_string(k);
        std::ofstream(wide, std::ios::binary) << head << '\n' << row << '\n';
    }
    jsonl_against_csv(state, wide, "one row of 100,000 columns");
}
BENCHMARK(BM_CalcJsonlAgainstCsvWideRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Pay slips for a staff list: brixo95 sheets to PDF against brixo95 pdf of the same
// printer bytes, pages per second of each, in one run.
void BM_SheetsAgainstPdfOfTheSameBytes(benchmark::State& state) {
    const Files& f = files();
    constexpr int kSheets = 2000;
    const fs::path staff = f.dir / "staff.csv", prn = f.dir / "sheets.prn", pdf = f.dir / "sheets.pdf";
    {
        std::ofstream out(staff, std::ios::binary);
        out << "heading,tax_class,child_allowances,church_taxable,gross_wage\n";
        std::mt19937 rng(95);
        for (int i = 0; i < kSheets; ++i)
            out << "Lohn 03/1995 Nr. " << i << ',' << 1 + rng() % 6 << ',' << rng() % 7 * 0.5 << ',' << rng() % 2
                << ',' << 500 + rng() % 11500 << '\n';
    }
    if (run({"sheets", "--stamm", f.stamm.string(), staff.string(), "--prn", prn.string()}, f.output) != 0)
        state.SkipWithError("sheets --prn failed");
    std::vector<double> sheets, convert;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        if (run({"sheets", "--stamm", f.stamm.string(), staff.string(), "-o", pdf.string()}, f.output) != 0)
            state.SkipWithError("sheets failed");
        sheets.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
        state.SetIterationTime(sheets.back());
        t = std::chrono::steady_clock::now();
        if (run({"pdf", prn.string(), "-o", pdf.string()}, f.output) != 0) state.SkipWithError("pdf failed");
        convert.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    const double sheets_rate = kSheets / median(sheets), pdf_rate = kSheets / median(convert);
    state.counters["sheets_pages/s"] = sheets_rate;
    state.counters["pdf_pages/s"] = pdf_rate;
    state.counters["sheets/pdf"] = sheets_rate / pdf_rate;
    std::printf("sheets of %d rows: %.0f pages/s, brixo95 pdf of the same bytes: %.0f pages/s, sheets/pdf %.2f\n",
                kSheets, sheets_rate, pdf_rate, sheets_rate / pdf_rate);
}
BENCHMARK(BM_SheetsAgainstPdfOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_TableCommandMonthly0To1000000(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        // As the printout's benchmark does with its file: the last run's output goes
        // untimed, so truncating it is not measured.
        state.PauseTiming();
        fs::remove(f.output);
        state.ResumeTiming();
        if (run({"table", "1", "0", "1000000", "--stamm", f.stamm.string()}, f.output) != 0)
            state.SkipWithError("table failed");
    }
    state.counters["rows/s"] = benchmark::Counter(222224.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableCommandMonthly0To1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
