// brixo95 calc keeps a bounded number of bytes in flight, whatever the core count and the
// width of the rows: the peak resident size of the real program on a wide file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "records/calc_rows.h"
#include "records/csv.h"

#include "test_support.h"

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kScale = 4;  // shadow memory and the allocator's own
#else
constexpr long kScale = 1;
#endif

struct Spawned {
    int status = -1;  // the exit status, -1 when it did not exit
    long peak_kb = 0;
};

// Runs brixo95 with args, standard input from `input` or, without, from a pipe that
// `feed` writes; standard output and error into the files given, or thrown away. Its exit
// status and peak resident size.
Spawned spawn_brixo95(const std::vector<std::string>& args, const std::filesystem::path& input,
                      const std::function<void(int fd)>& feed = {}, const std::string& out = "/dev/null",
                      const std::string& err = "/dev/null") {
    std::vector<char*> argv{const_cast<char*>(BRIXO95_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=") env_text.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    if (feed && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (feed) posix_spawn_file_actions_adddup2(&files, pipe_fds[0], 0);
    else posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int started = posix_spawn(&pid, BRIXO95_PATH, &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    if (feed) {
        ::close(pipe_fds[0]);
        if (started == 0) feed(pipe_fds[1]);
        ::close(pipe_fds[1]);
    }
    if (started != 0) return {};
    int status = 0;
    rusage usage{};
    Spawned s;
    if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) s.status = WEXITSTATUS(status);
    s.peak_kb = usage.ru_maxrss;
    return s;
}

// The peak resident size in KB of a run that ends with status 0; -1 otherwise.
long peak_kb(const std::vector<std::string>& args, const std::filesystem::path& input) {
    const Spawned s = spawn_brixo95(args, input);
    return s.status == 0 ? s.peak_kb : -1;
}

// Writes all of `bytes` to fd; false when the reader has gone.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

namespace {

TEST(CalcMemory, ARowPastTheBoundIsRefusedAndPassedOverInBoundedMemory) {
    // Fed through a pipe as it is made: nothing of the long row is ever stored whole.
    std::signal(SIGPIPE, SIG_IGN);
    ScratchFolder scratch;
    write_file(scratch.dir / "Stamm.dat", kShippedStamm);
    const std::string stamm = (scratch.dir / "Stamm.dat").string();
    const std::string out = (scratch.dir / "out").string(), err = (scratch.dir / "err").string();
    constexpr std::size_t kBound = records::kMostRowBytes;
    const struct {
        const char* what;
        std::string head;  // then `size` bytes of `fill`, then `tail`
        char fill;
        std::size_t size;
        std::string tail;
        int status;
        const char* message;
    } cases[] = {
        {"a line one byte past the bound", "tax_class,gross_wage,note\n1,4000,x\n1,4000,", 'x', kBound - 6, "\n1,3000,y\n",
         1, "1 row refused (the header is row 1): row 3: the row is longer than 16 MiB and was not read"},
        {"a quoted field of line breaks, eight times the bound", "tax_class,gross_wage,note\n1,4000,x\n1,4000,\"", '\n',
         8 * kBound, "\"\n1,3000,y\n", 1, "row 3: the row is longer than 16 MiB"},
        {"a header past the bound", "tax_class,gross_wage,", 'x', kBound, "\n1,3000\n", 2,
         "the header row is longer than 16 MiB"},
    };
    const std::vector<std::string> commands[] = {{"calc", "--stamm", stamm}, {"sheets", "--stamm", stamm, "--prn", "-"}};
    for (const auto& c : cases) {
        for (const std::vector<std::string>& command : commands) {
            const std::string what = command[0] + ": " + c.what;
            const Spawned s = spawn_brixo95(command, {}, [&](int fd) {
                const std::string block(1 << 16, c.fill);
                bool open = write_all(fd, c.head);
                for (std::size_t left = c.size; open && left > 0; left -= std::min(left, block.size()))
                    open = write_all(fd, std::string_view(block).substr(0, std::min(left, block.size())));
                if (open) write_all(fd, c.tail);
            }, out, err);
            EXPECT_EQ(s.status, c.status) << what << ": " << read_file(err);
            EXPECT_NE(read_file(err).find(c.message), std::string::npos) << what << ": " << read_file(err);
            EXPECT_LT(s.peak_kb, kScale * 64 * 1024) << what << ": peak " << s.peak_kb / 1024 << " MB";
            if (c.status != 1) continue;
            // The rows before and after are computed: 4000 and 3000 in class 1.
            const std::string results = read_file(out);
            if (command[0] == "calc") {
                EXPECT_NE(results.find("1,4000,x,720.50,"), std::string::npos) << what;
                EXPECT_NE(results.find("\n,,,,,,,,,,,,,the row is longer than 16 MiB and was not read\n"),
                          std::string::npos) << what;
                EXPECT_NE(results.find("1,3000,y,441.50,"), std::string::npos) << what;
            } else {
                EXPECT_NE(read_file(err).find("2 sheets to standard output"), std::string::npos) << what;
            }
        }
    }
}

TEST(CalcMemory, TheServersCsvBodiesKeepTheirRowsPastTheBound) {
    // Its body limit bounds what it reads: such a row is computed as before.
    const payroll::MasterData m = shipped_master_data();
    std::istringstream in("tax_class,gross_wage,note\n1,4000," + std::string(records::kMostRowBytes, 'x') + "\n");
    std::ostringstream out;
    EXPECT_FALSE(records::calculate_csv(in, out, {}, m));
    EXPECT_NE(out.str().find(",720.50,54.03,"), std::string::npos);
}

}  // namespace
