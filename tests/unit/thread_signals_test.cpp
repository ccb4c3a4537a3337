// The program's worker threads leave the stop signals to the thread that started them:
// the handlers run there, and its waits are cut short. Read from the kernel's view of each
// thread (/proc/self/task/*/status, SigBlk) while the workers are alive.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>

#include "payroll/payroll.h"
#include "printer/printout_archive.h"
#include "tables/wage_rows.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> threads() {
    std::set<std::string> ids;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/task")) ids.insert(e.path().filename());
    return ids;
}

std::uint64_t blocked_signals(const std::string& tid) {
    std::ifstream status("/proc/self/task/" + tid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
    ADD_FAILURE() << "no SigBlk for thread " << tid;
    return 0;
}

// The threads started since `before`, each with the stop signals blocked; how many.
std::size_t started_with_stops_blocked(const std::set<std::string>& before) {
    std::size_t started = 0;
    for (const std::string& tid : threads()) {
        if (before.count(tid) != 0) continue;
        ++started;
        const std::uint64_t blocked = blocked_signals(tid);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGWINCH})
            EXPECT_TRUE(blocked & (std::uint64_t{1} << (sig - 1))) << "thread " << tid << ", signal " << sig;
    }
    return started;
}

TEST(ThreadSignals, TheTableRowsWorkersBlockTheStopSignals) {
    const std::set<std::string> before = threads();
    payroll::PayrollCase c;
    c.wage_tax_only = true;
    c.table_kind = 1;
    c.pay_period_table = 1;
    // Long enough that its workers are alive while the feed is.
    tables::WageRowFeed feed(c, 4.65, 4.5, 9000000, 9900000, {}, 2);
    EXPECT_FALSE(feed.next().last);
    EXPECT_EQ(started_with_stops_blocked(before), 2u);
    // The thread that started them keeps its own mask.
    sigset_t mine;
    pthread_sigmask(SIG_BLOCK, nullptr, &mine);
    EXPECT_FALSE(sigismember(&mine, SIGINT));
}

TEST_F(ScratchTest, ThePdfWorkerBlocksTheStopSignals) {
    write_file(dir / "LPT1.PRN", "Text\r\n");
    vprinter::PrintoutArchive archive(dir);
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    archive.set_render_hook([&entered, released](const vprinter::PrintoutArchive::Printout&) {
        entered.set_value();
        released.wait();
    });
    const std::set<std::string> before = threads();
    archive.add(dir / "LPT1.PRN", 0, 6, "Nettolohn");
    // Running its own code: a thread being started has every signal blocked for a moment.
    entered.get_future().wait();
    EXPECT_EQ(started_with_stops_blocked(before), 1u);
    release.set_value();
    archive.wait();
}

}  // namespace
