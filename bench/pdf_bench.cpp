// Speed and memory of the virtual printer: the monthly general wage tax table from 0 to
// 1,000,000 DM (about 222,000 rows) as printed on type 1 (ESC/P, 72-line forms) and on
// type 4 (PCL, FF every 11 rows), rendered to PDF by `brixo95 pdf` in a process of its
// own (pages per second, and its peak resident memory for the whole table and for a
// tenth of it: flat memory gives the same figure), by the parser alone, and a result sheet.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "netpay_screens/result_screen.h"
#include "payroll/payroll.h"
#include "platform/headless_console.h"
#include "printer/pdf_conversion.h"
#include "printer/printer_codes.h"
#include "program/program.h"
#include "table_screens/table_printing.h"
#include "child_peak.h"
#include "payroll_test_master_data.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("brixo_pdf_bench_" + std::to_string(std::random_device{}()));
    Scratch() { fs::create_directories(dir); }
    // BRIXO_BENCH_KEEP=1 keeps the printouts, to look at them or profile a conversion.
    ~Scratch() {
        if (const char* keep = std::getenv("BRIXO_BENCH_KEEP"); keep != nullptr && *keep == '1') return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// The table printed once per printer type and upper amount, as the dialogue prints it.
fs::path monthly_table(int type, const std::string& to) {
    static std::map<std::pair<int, std::string>, fs::path> made;
    auto& file = made[{type, to}];
    if (!file.empty()) return file;
    const fs::path dir = scratch().dir / ("type" + std::to_string(type) + "_" + to);
    fs::create_directories(dir);
    HeadlessConsole con;
    program::Program p(con, dir);
    p.master = payroll_test_master_data();
    p.master.printer_type = type;
    SetPrinterCodes(p.printer_codes, type);
    p.esc_hint = std::string(77, ' ');
    con.push({'1', 13, '0', 13});
    for (char c : to) con.push(c);
    con.push({13, 'D'});
    table_screens::run_table_printing(p, ui::Entry::TablePrinting);
    return file = dir / "LPT1.PRN";
}

// `brixo95 pdf` on the file: its exit status and peak memory (kB).
long run_converter(const fs::path& in, const fs::path& out, int& status) {
    const ChildRun run = run_measured({BRIXO95_PATH, "pdf", in.string(), "-o", out.string()});
    status = run.status;
    return run.peak_kB;
}

void BM_PdfCommandMonthlyTable(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const std::string to = std::to_string(state.range(1));
    const fs::path in = monthly_table(type, to);
    const fs::path out = in.parent_path() / "table.pdf";
    long peak = 0;
    for (auto _ : state) {
        int status = 0;
        peak = std::max(peak, run_converter(in, out, status));
        if (status != 0) state.SkipWithError("brixo95 pdf failed");
    }
    // The page count from a conversion in this process (the same parser and writer).
    static std::map<std::pair<int, std::string>, long> pages;
    long& n = pages[{type, to}];
    if (n == 0) n = vprinter::convert_to_pdf(in, out).pages;
    state.counters["pages"] = static_cast<double>(n);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
    state.counters["input_MB"] = static_cast<double>(fs::file_size(in)) / 1e6;
}
BENCHMARK(BM_PdfCommandMonthlyTable)
    ->Args({1, 1000000})
    ->Args({4, 1000000})
    ->Args({1, 100000})
    ->Args({4, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The parser alone over the whole type 1 table: what the layout costs without drawing.
void BM_ParseMonthlyTable(benchmark::State& state) {
    const fs::path in = monthly_table(1, "1000000");
    std::string bytes(fs::file_size(in), '\0');
    std::FILE* f = std::fopen(in.c_str(), "rb");
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    long pages = 0;
    for (auto _ : state) {
        vprinter::VirtualPrinter printer([](const vprinter::Page& p) { benchmark::DoNotOptimize(p.runs.data()); });
        printer.feed(bytes);
        printer.finish();
        pages = printer.pages();
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ParseMonthlyTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// `brixo95 pdf` against `enscript | ps2pdf` on the same text: the type 1 table from 0 to
// 20,000 DM without its two control strings, CP437 as Latin-1 for enscript (the glyphs
// differ, the amount of text does not), 72 lines a page for both. Each pair is run one
// after the other; the ratio of the medians is printed, and each one's peak memory. Skipped where enscript or
// ghostscript (Debian packages enscript, ghostscript) is not installed.
void BM_PdfAgainstEnscript(benchmark::State& state) {
    if (std::system("command -v enscript >/dev/null && command -v ps2pdf >/dev/null") != 0) {
        state.SkipWithError("enscript and ps2pdf (Debian: enscript, ghostscript) are not installed");
        return;
    }
    const fs::path table = monthly_table(1, "20000");
    const fs::path text = table.parent_path() / "table.txt", ours = table.parent_path() / "ours.pdf",
                   theirs = table.parent_path() / "enscript.pdf";
    {
        std::string bytes(fs::file_size(table), '\0');
        std::FILE* f = std::fopen(table.c_str(), "rb");
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        for (const std::string code : {"\x1b@", "\x1b\x0f"})
            for (std::size_t at; (at = bytes.find(code)) != std::string::npos;) bytes.erase(at, code.size());
        f = std::fopen(text.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const std::vector<std::string> brixo{BRIXO95_PATH, "pdf", text.string(), "-o", ours.string()};
    const std::vector<std::string> enscript{
        "/bin/sh", "-c", "enscript -q -B -l -L 72 -f Courier6 --encoding=latin1 --media=A4 -p - '" + text.string() +
                             "' | ps2pdf - '" + theirs.string() + "'"};
    std::vector<double> a, b;
    long brixo_peak = 0, enscript_peak = 0;
    for (auto _ : state) {
        const ChildRun x = run_measured(brixo), y = run_measured(enscript);
        if (x.status != 0 || y.status != 0) {
            state.SkipWithError("a conversion failed");
            return;
        }
        a.push_back(x.seconds);
        b.push_back(y.seconds);
        brixo_peak = std::max(brixo_peak, x.peak_kB);
        enscript_peak = std::max(enscript_peak, y.peak_kB);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    state.counters["brixo95_s"] = a[a.size() / 2];
    state.counters["enscript_s"] = b[b.size() / 2];
    state.counters["ratio"] = b[b.size() / 2] / a[a.size() / 2];
    // Each converter's own peak: brixo95's, and the largest process of enscript | ps2pdf.
    state.counters["brixo95_peak_MB"] = static_cast<double>(brixo_peak) / 1024;
    state.counters["enscript_peak_MB"] = static_cast<double>(enscript_peak) / 1024;
    state.counters["input_MB"] = static_cast<double>(fs::file_size(text)) / 1e6;
}
BENCHMARK(BM_PdfAgainstEnscript)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A result sheet of type 4, start to end of the conversion (font lookup included).
void BM_ResultSheet(benchmark::State& state) {
    payroll::MasterData m = payroll_test_master_data();
    m.fund_name = {"AOK", "BKK", "IKK", "DAK", "BEK"};
    payroll::PayrollCase c = monthly_class_i_case(4000);
    payroll::calculate_case(c, m);
    PrinterCodes codes;
    SetPrinterCodes(codes, 4);
    const fs::path in = scratch().dir / "sheet.prn", out = scratch().dir / "sheet.pdf";
    {
        std::FILE* f = std::fopen(in.c_str(), "wb");
        for (const std::string& l : netpay::result_sheet(c, m, codes, "Lohn")) std::fprintf(f, "%s\r\n", l.c_str());
        std::fclose(f);
    }
    for (auto _ : state) benchmark::DoNotOptimize(vprinter::convert_to_pdf(in, out).pages);
}
BENCHMARK(BM_ResultSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
