// One net-to-gross search as the user runs it from the form: a wanted net of 2000 DM,
// monthly, class I, which the search finds at a gross of 3236.20 after 20 trials, each
// trial drawn on the result screen. Headless, on the terminal backend over a pseudo
// terminal, and the calculation alone for comparison.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <vector>

#include "payroll_test_master_data.h"
#include "bench_support.h"
#include "format/format.h"
#include "netpay_screens/net_pay.h"
#include "payroll/payroll.h"
#include "platform/headless_console.h"
#include "platform/terminal_console.h"
#include "program/program.h"
#include "shell/shell.h"

namespace {

constexpr int kEnter = 13;

// The first case from the form's first field: every default, class I, the wanted net,
// no deduction; then Enter on the result screen, back to the wage field.
const std::vector<int> kFirstCase = {kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter,
                                     '1', kEnter, kEnter, kEnter, kEnter,
                                     '2', '0', '0', '0', kEnter, kEnter, kEnter};
// Every further search: the wanted net and the deduction confirmed as they are, Enter on
// the result screen.
const std::vector<int> kSameAgain = {kEnter, kEnter, kEnter};

std::filesystem::path bench_folder() {
    static const auto dir = settings_folder("brixo_bench_netpay");
    return dir;
}

// Started up, the menu's colours chosen, the form in net-to-gross mode.
void prepare(program::Program& p) {
    shell::start_up(p);
    p.master = payroll_test_master_data();
    shell::draw_main_menu(p);
    p.pcase.direction = payroll::Direction::net_to_gross;
}

bool found_the_gross(const program::Program& p) { return format::amount(p.pcase.found_gross) == "   3236.20"; }

// The search alone (a call into the library, which nothing can drop).
void BM_NetToGrossSearchCalculation(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    payroll::PayrollCase c;
    payroll::CalculationResult result{};
    for (auto _ : state) {
        c = monthly_class_i_case(2000);
        c.direction = payroll::Direction::net_to_gross;
        result = payroll::start_calculation(c, m);
    }
    if (format::amount(c.found_gross) != "   3236.20") state.SkipWithError("the search did not find 3236.20");
    state.counters["trials"] = result.trials;
}
BENCHMARK(BM_NetToGrossSearchCalculation);

// Counts the displays: one per trial, as the search draws each.
struct CountingConsole : HeadlessConsole {
    long shows = 0;
    void show(const VideoMemory& v) override {
        ++shows;
        HeadlessConsole::show(v);
    }
};

void BM_NetToGrossSearchDrawn(benchmark::State& state) {
    CountingConsole con;
    program::Program p(con, bench_folder());
    prepare(p);
    con.push(kFirstCase);
    if (netpay_screens::run_net_pay(p, ui::Entry::NetPayForm) != ui::Entry::NetPayNextCase || !found_the_gross(p)) {
        state.SkipWithError("the first search did not find 3236.20");
        return;
    }
    con.shows = 0;
    bool found = true;
    for (auto _ : state) {
        con.push(kSameAgain);
        found &= netpay_screens::run_net_pay(p, ui::Entry::NetPayNextCase) == ui::Entry::NetPayNextCase && found_the_gross(p);
    }
    if (!found) state.SkipWithError("a search did not find 3236.20");
    state.counters["draws"] = static_cast<double>(con.shows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NetToGrossSearchDrawn);

// The terminal backend, each key typed only when the program asks for it and after the
// screen has gone out: keys typed ahead would let ncurses put off drawing.
struct TypingConsole : TerminalConsole {
    Terminal& terminal;
    std::deque<int> keys;
    explicit TypingConsole(Terminal& t) : TerminalConsole(t.in, t.out, "xterm-256color"), terminal(t) {}
    int read_key(const VideoMemory& v) override {
        if (keys.empty()) std::abort();  // nobody would ever answer
        show(v);
        terminal.sent();  // drained, so the program never waits for the reader
        const char typed[2] = {static_cast<char>(keys.front()), '\0'};
        keys.pop_front();
        terminal.type(typed);
        return TerminalConsole::read_key(v);
    }
};

void BM_NetToGrossSearchOnTerminal(benchmark::State& state) {
    Terminal t;
    TypingConsole con(t);
    program::Program p(con, bench_folder());
    prepare(p);
    con.keys.assign(kFirstCase.begin(), kFirstCase.end());
    if (netpay_screens::run_net_pay(p, ui::Entry::NetPayForm) != ui::Entry::NetPayNextCase || !found_the_gross(p)) {
        con.restore();
        state.SkipWithError("the first search did not find 3236.20");
        return;
    }
    const long before = t.sent();
    bool found = true;
    for (auto _ : state) {
        con.keys.assign(kSameAgain.begin(), kSameAgain.end());
        found &= netpay_screens::run_net_pay(p, ui::Entry::NetPayNextCase) == ui::Entry::NetPayNextCase && found_the_gross(p);
    }
    const long bytes = t.sent() - before;
    con.restore();
    if (!found) state.SkipWithError("a search did not find 3236.20");
    state.counters["bytes_per_search"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NetToGrossSearchOnTerminal);

}  // namespace
