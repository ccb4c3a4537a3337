// Speed of table printing: the monthly general wage tax table from 0 to 1,000,000 DM
// (about 222,000 rows of 28 wage taxes each) printed to LPT1.PRN, against sending the
// same lines without computing them and against one plain write of their bytes; and the
// cost of the keyboard poll made once per row.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "../tests/unit/payroll_test_master_data.h"
#include "format/format.h"
#include "platform/headless_console.h"
#include "platform/terminal_console.h"
#include "printer/printer_codes.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "tables/table_printing.h"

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

void prepare(Program& p) {
    p.master = payroll_test_master_data();
    p.master.printer_type = 1;
    SetPrinterCodes(p.printer_codes, 1);
    p.esc_hint = std::string(77, ' ');
}

// Table 1 from 0 to 1,000,000 through the dialogue, as the user starts it.
void print_monthly_table(HeadlessConsole& con, Program& p) {
    con.push({'1', 13, '0', 13});
    for (char c : std::string("1000000")) con.push(c);
    con.push({13, 'D'});
    run_table_printing(p, Entry::TablePrinting);
}

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_PrintMonthlyTable(benchmark::State& state) {
    Scratch scratch;
    HeadlessConsole con;
    Program p(con, scratch.dir);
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

// The printout's lines, made once by printing the table.
std::vector<std::string> table_lines() {
    Scratch scratch;
    HeadlessConsole con;
    Program p(con, scratch.dir);
    prepare(p);
    print_monthly_table(con, p);
    const std::string bytes = slurp(scratch.printout());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The same lines through the same guarded printer port, nothing computed.
void BM_SendSameLines(benchmark::State& state) {
    const std::vector<std::string> lines = table_lines();
    Scratch scratch;
    HeadlessConsole con;
    Program p(con, scratch.dir);
    p.printer.set_width(140);
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(scratch.printout());
        state.ResumeTiming();
        for (const std::string& l : lines) guarded(p, Activity::TablePrinting, [&] { p.printer.print_line(l); });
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
    std::string bytes;
    for (const std::string& l : table_lines()) bytes += l + "\r\n";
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

// The amount mask of the printed lines, and the same by way of sixteen decimal digits.
void BM_AppendMask(benchmark::State& state) {
    std::string line;
    double v = 1234.56;
    for (auto _ : state) {
        line.clear();
        fmt::append_mask(line, v, 7, 2);
        benchmark::DoNotOptimize(line.data());
        v = v < 1e6 ? v + 4.5 : 4.65;
    }
}
BENCHMARK(BM_AppendMask);

void BM_MaskFromDigits(benchmark::State& state) {
    double v = 1234.56;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fmt::mask_from_digits(v, 7, 2));
        v = v < 1e6 ? v + 4.5 : 4.65;
    }
}
BENCHMARK(BM_MaskFromDigits);

// The poll made once per row, on the terminal backend over a pseudo terminal with
// nobody typing (the screen unchanged between polls, as while a table prints).
void BM_TerminalPoll(benchmark::State& state) {
    int master = -1, slave = -1;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    std::FILE* in = fdopen(slave, "r");
    std::FILE* out = fdopen(dup(slave), "w");
    bool draining = true;
    std::thread drain([&] {  // whatever the backend sends to the screen
        char buf[4096];
        while (draining && read(master, buf, sizeof buf) > 0) {
        }
    });
    {
        TerminalConsole console(in, out, "xterm-256color");
        VideoMemory video;
        for (auto _ : state) benchmark::DoNotOptimize(console.poll_key(video));
        console.restore();
    }
    draining = false;
    std::fclose(in);   // with the slave side gone the drain's read ends
    std::fclose(out);
    drain.join();
    close(master);
}
BENCHMARK(BM_TerminalPoll);

void BM_HeadlessPoll(benchmark::State& state) {
    HeadlessConsole con;
    VideoMemory video;
    for (auto _ : state) benchmark::DoNotOptimize(con.poll_key(video));
}
BENCHMARK(BM_HeadlessPoll);

}  // namespace
