// Speed of table printing: the monthly general wage tax table from 0 to 1,000,000 DM
// (about 222,000 rows of 28 wage taxes each) printed to LPT1.PRN, against sending the
// same lines without computing them, against one plain write of their bytes and against
// computing its rows alone; and the cost of the keyboard poll.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "payroll_test_master_data.h"
#include "payroll/quick_masks.h"
#include "platform/headless_console.h"
#include "platform/terminal_console.h"
#include "printer/printer_codes.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "payroll/payroll.h"
#include "table_screens/table_printing.h"
#include "tables/wage_rows.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTableRows = 222224;  // brackets 0.15, 4.65, ... up to the first at or above 1,000,000

struct Scratch {
    fs::path dir;
    Scratch() {
        dir = fs::temp_directory_path() / ("brixo_tables_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path printout() const { return dir / "LPT1.PRN"; }
};

void prepare(program::Program& p) {
    p.master = payroll_test_master_data();
    p.master.printer_type = 1;
    SetPrinterCodes(p.printer_codes, 1);
    p.esc_hint = std::string(77, ' ');
}

// Table 1 from 0 to 1,000,000 through the dialogue, as the user starts it.
void print_monthly_table(HeadlessConsole& con, program::Program& p) {
    con.push({'1', 13, '0', 13});
    for (char c : std::string("1000000")) con.push(c);
    con.push({13, 'D'});
    table_screens::run_table_printing(p, ui::Entry::TablePrinting);
}

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_PrintMonthlyTable(benchmark::State& state) {
    Scratch scratch;
    HeadlessConsole con;
    program::Program p(con, scratch.dir);
    prepare(p);
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(scratch.printout());
        state.ResumeTiming();
        print_monthly_table(con, p);
        state.PauseTiming();
        bytes = fs::file_size(scratch.printout());
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTableRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_PrintMonthlyTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// The printout's bytes, made once by printing the table.
std::string table_bytes() {
    Scratch scratch;
    HeadlessConsole con;
    program::Program p(con, scratch.dir);
    prepare(p);
    print_monthly_table(con, p);
    return slurp(scratch.printout());
}

// The first `most` lines of printed bytes, without their CR LF.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t most = SIZE_MAX) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size() && lines.size() < most;) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The same lines through the same guarded printer port, nothing computed.
void BM_SendSameLines(benchmark::State& state) {
    const std::vector<std::string> lines = lines_of(table_bytes());
    Scratch scratch;
    HeadlessConsole con;
    program::Program p(con, scratch.dir);
    p.printer.set_width(140);
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(scratch.printout());
        state.ResumeTiming();
        for (const std::string& l : lines) guarded(p, ui::Activity::TablePrinting, [&] { p.printer.print_line(l); });
        p.printer.close();
        state.PauseTiming();
        bytes = fs::file_size(scratch.printout());
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTableRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SendSameLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare floor: all bytes of the printout in one write.
void BM_WriteSameBytesAtOnce(benchmark::State& state) {
    const std::string bytes = table_bytes();
    Scratch scratch;
    for (auto _ : state) {
        std::FILE* f = std::fopen(scratch.printout().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTableRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_WriteSameBytesAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The printout's rows alone, on the feed's workers, with its page breaks and headings:
// everything the print does but the printer port. Returns the bytes made.
std::size_t compute_rows(const std::vector<std::string>& heading, unsigned workers) {
    payroll::PayrollCase c;
    c.wage_tax_only = true;
    tables::PageLayout layout;
    layout.rows_per_page = 12;
    layout.page_end.assign(8, "");
    layout.heading = heading;
    tables::WageRowFeed feed(c, 0.15, 4.5, 1000000, 9900000, layout, workers);
    std::size_t bytes = 0;
    for (;;) {
        const tables::WageBlock b = feed.next();
        bytes += b.bytes().size();
        if (b.last) return bytes;
    }
}

// The 28 wage taxes of every row alone, the rows split evenly over the same threads.
void compute_taxes(unsigned workers) {
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([w, workers] {
            payroll::WageTaxInputs in{0, 0, 1, payroll::PayPeriod::month, 0};
            payroll::WageTaxRow row{};
            for (long r = w; r < kTableRows; r += static_cast<long>(workers) * 64) {
                for (long i = r; i < std::min<long>(r + 64, kTableRows); ++i) {
                    in.wage = 0.15 + 4.5 * static_cast<double>(i);
                    payroll::wage_tax_row(in, row);
                    benchmark::DoNotOptimize(row.data());
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
}

// The rows alone on 1 and on 2 workers, to see the feed's own cost against the taxes'.
void BM_TableRowsAlone(benchmark::State& state) {
    const std::vector<std::string> heading(4, std::string(130, '-'));
    for (auto _ : state) benchmark::DoNotOptimize(compute_rows(heading, static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_TableRowsAlone)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TableTaxesAlone(benchmark::State& state) {
    for (auto _ : state) compute_taxes(static_cast<unsigned>(state.range(0)));
}
BENCHMARK(BM_TableTaxesAlone)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// In one run, on 1 and on 2 workers: the rows with their page layout against the 28 wage
// taxes alone, what the row text and the feed cost on top. Medians over the iterations;
// the iteration time is the rows'.
void BM_RowsAgainstTaxes(benchmark::State& state) {
    const std::vector<std::string> heading(4, std::string(130, '-'));
    const auto workers = static_cast<unsigned>(state.range(0));
    std::vector<double> rows, taxes;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compute_rows(heading, workers));
        rows.push_back(seconds_since(t));
        state.SetIterationTime(rows.back());
        t = std::chrono::steady_clock::now();
        compute_taxes(workers);
        taxes.push_back(seconds_since(t));
    }
    const double rows_ms = 1000 * median(rows), taxes_ms = 1000 * median(taxes);
    state.counters["rows_ms"] = rows_ms;
    state.counters["taxes_ms"] = taxes_ms;
    state.counters["rows/taxes"] = rows_ms / taxes_ms;
    std::printf("table 0-1,000,000 on %u workers: rows with their pages %.1f ms, the taxes alone %.1f ms; rows/taxes %.2f\n",
                workers, rows_ms, taxes_ms, rows_ms / taxes_ms);
}
BENCHMARK(BM_RowsAgainstTaxes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// A pseudo terminal of 80 x 25 with nobody typing unless told; whatever the program shows
// on it is read and dropped.
class PseudoTerminal {
public:
    PseudoTerminal() {
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        in = fdopen(slave_, "r");
        out = fdopen(dup(slave_), "w");
        drain_ = std::thread([this] {
            char buf[4096];
            while (read(master_, buf, sizeof buf) > 0) {
            }
        });
    }
    ~PseudoTerminal() {
        if (in == nullptr) return;
        std::fclose(in);  // with the slave side gone the drain's read ends
        std::fclose(out);
        drain_.join();
        close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return in != nullptr; }
    void type(std::string_view keys) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        (void)n;
    }

    std::FILE* in = nullptr;
    std::FILE* out = nullptr;

private:
    int master_ = -1, slave_ = -1;
    std::thread drain_;
};

// The keys that print the table: number 1, from 0, to 1,000,000, D.
constexpr std::string_view kTableKeys = "1\r0\r1000000\rD";

// The screens a table is printed from: the headless backend, or the terminal backend on a
// pseudo terminal (ncurses drawing the dialogue, the hint line and the F3 polls).
struct HeadlessScreens {
    static constexpr const char* kName = "headless screens";
    HeadlessConsole con;
    bool ok() const { return true; }
    void type_table_keys() {
        for (char c : kTableKeys) con.push(static_cast<unsigned char>(c));
    }
};

struct TerminalScreens {
    static constexpr const char* kName = "the screens on a terminal";
    PseudoTerminal pty;
    std::optional<TerminalConsole> console;
    TerminalScreens() {
        if (pty.ok()) console.emplace(pty.in, pty.out, "xterm-256color");
    }
    ~TerminalScreens() {
        if (console) console->restore();
    }
    bool ok() const { return console.has_value(); }
    void type_table_keys() { pty.type(kTableKeys); }
};

TerminalConsole& console_of(TerminalScreens& s) { return *s.console; }
HeadlessConsole& console_of(HeadlessScreens& s) { return s.con; }

// In one run: the print of the 0 - 1,000,000 table to a file (as the user starts it, from
// the headless screens or from the screens on a terminal), one
// plain write of the same bytes to a new file, and the compute of its rows alone with a
// worker on every usable core; the print against the larger of the two is what counts.
// Medians over the iterations; the iteration time is the print's.
template <class Screens>
void BM_PrintAgainstWriteAndCompute(benchmark::State& state) {
    Screens screens;
    if (!screens.ok()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    Scratch scratch;
    program::Program p(console_of(screens), scratch.dir);
    prepare(p);
    const std::string bytes = table_bytes();
    std::vector<std::string> heading = lines_of(bytes, 7);  // the codes, then the heading's four lines
    heading.erase(heading.begin(), heading.begin() + 3);
    const unsigned workers = tables::usable_cores();
    const fs::path raw = scratch.dir / "raw.prn";
    std::vector<double> print, write, compute, taxes;
    for (auto _ : state) {
        fs::remove(scratch.printout());
        screens.type_table_keys();
        auto t = std::chrono::steady_clock::now();
        table_screens::run_table_printing(p, ui::Entry::TablePrinting);
        print.push_back(seconds_since(t));
        state.SetIterationTime(print.back());

        fs::remove(raw);
        t = std::chrono::steady_clock::now();
        const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        write.push_back(seconds_since(t));

        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compute_rows(heading, workers));
        compute.push_back(seconds_since(t));

        t = std::chrono::steady_clock::now();
        compute_taxes(workers);
        taxes.push_back(seconds_since(t));
    }
    if (fs::file_size(scratch.printout()) != bytes.size()) state.SkipWithError("the printouts differ in size");
    const double print_ms = 1000 * median(print), write_ms = 1000 * median(write);
    const double compute_ms = 1000 * median(compute), taxes_ms = 1000 * median(taxes);
    const double floor_ms = std::max(write_ms, compute_ms);
    state.counters["workers"] = workers;
    state.counters["print/max"] = print_ms / floor_ms;
    state.counters["print_ms"] = print_ms;
    state.counters["write_ms"] = write_ms;
    state.counters["compute_ms"] = compute_ms;
    state.counters["taxes_ms"] = taxes_ms;
    state.counters["print/write"] = print_ms / write_ms;
    state.counters["print/compute"] = print_ms / compute_ms;
    state.counters["rows/taxes"] = compute_ms / taxes_ms;
    std::printf("table 0-1,000,000 from %s on %u cores (print: %u workers and the writer): print %.1f ms, raw write %.1f ms, "
                "compute %.1f ms (taxes alone %.1f ms); print/write %.2f, print/compute %.2f, print/max %.2f, "
                "rows/taxes %.2f\n",
                Screens::kName, workers, tables::default_workers(), print_ms, write_ms, compute_ms, taxes_ms, print_ms / write_ms,
                print_ms / compute_ms, print_ms / floor_ms, compute_ms / taxes_ms);
}
BENCHMARK_TEMPLATE(BM_PrintAgainstWriteAndCompute, HeadlessScreens)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK_TEMPLATE(BM_PrintAgainstWriteAndCompute, TerminalScreens)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The amount mask of the printed lines, and the same by way of sixteen decimal digits.
void BM_AppendMask(benchmark::State& state) {
    std::string line;
    double v = 1234.56;
    for (auto _ : state) {
        line.clear();
        brixo95::append_mask(line, v, 7, 2);
        benchmark::DoNotOptimize(line.data());
        v = v < 1e6 ? v + 4.5 : 4.65;
    }
}
BENCHMARK(BM_AppendMask);

void BM_MaskFromDigits(benchmark::State& state) {
    double v = 1234.56;
    for (auto _ : state) {
        benchmark::DoNotOptimize(brixo95::mask_from_digits(v, 7, 2));
        v = v < 1e6 ? v + 4.5 : 4.65;
    }
}
BENCHMARK(BM_MaskFromDigits);

// The poll made once per row, on the terminal backend over a pseudo terminal with
// nobody typing (the screen unchanged between polls, as while a table prints).
void BM_TerminalPoll(benchmark::State& state) {
    PseudoTerminal pty;
    if (!pty.ok()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    TerminalConsole console(pty.in, pty.out, "xterm-256color");
    VideoMemory video;
    for (auto _ : state) benchmark::DoNotOptimize(console.poll_key(video));
    console.restore();
}
BENCHMARK(BM_TerminalPoll);

void BM_HeadlessPoll(benchmark::State& state) {
    HeadlessConsole con;
    VideoMemory video;
    for (auto _ : state) benchmark::DoNotOptimize(con.poll_key(video));
}
BENCHMARK(BM_HeadlessPoll);

}  // namespace
