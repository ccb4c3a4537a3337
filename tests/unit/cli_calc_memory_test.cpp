// brixo95 calc keeps a bounded number of bytes in flight, whatever the core count and the
// width of the rows: the peak resident size of the real program on a wide file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kScale = 4;  // shadow memory and the allocator's own
#else
constexpr long kScale = 1;
#endif

// Runs brixo95 with args, standard input from `input`, output thrown away; the peak
// resident size in KB, or -1 when it did not end with status 0.
long peak_kb(const std::vector<std::string>& args, const std::filesystem::path& input) {
    std::vector<char*> argv{const_cast<char*>(BRIXO95_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=") env_text.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int started = posix_spawn(&pid, BRIXO95_PATH, &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    if (started != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

TEST(CalcMemory, AWideFileStaysWithinAFixedBudgetOnEveryCore) {
    // 2,000 passed-through columns a row, about 100 MB: far more than the budget.
    ScratchFolder scratch;
    write_file(scratch.dir / "Stamm.dat", kShippedStamm);
    const auto input = scratch.dir / "wide.csv";
    {
        std::ofstream out(input, std::ios::binary);
        std::string head = "tax_class,gross_wage", row;
        for (int k = 0; k < 2000; ++k) head += ",column" + std::to_string(k);
        out << head << '\n';
        for (int r = 0; r < 4000; ++r) {
            row = "1,4000";
            for (int k = 0; k < 2000; ++k) row += ",value" + std::to_string(r * 2000 + k);
            out << row << '\n';
        }
    }
    ASSERT_GT(std::filesystem::file_size(input), 100'000'000u);
    for (const char* format : {"csv", "jsonl"}) {
        const long kb = peak_kb({"calc", "--stamm", (scratch.dir / "Stamm.dat").string(), "--format", format}, input);
        ASSERT_GT(kb, 0) << format;
        EXPECT_LT(kb, kScale * 64 * 1024) << format << ": peak " << kb / 1024 << " MB";
    }
}

}  // namespace
