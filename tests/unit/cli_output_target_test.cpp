// Where the writers of the command line write: every -o (and sheets --prn) against every
// kind of thing its name may be, run as the real program (a FIFO's reader, /dev/stdout
// and a file size limit need a process of its own).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <atomic>
#include <chrono>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 4242;      // an owner other than the test's (root)
constexpr rlim_t kFullDisk = 2048;  // bytes a file may grow to: far less than any output here

struct Ran {
    int status = -1;
    std::string out, err;
};

// brixo95 with `args` in `dir`, standard input from `input` (or /dev/null), standard
// output and error read through pipes; files may grow to `file_limit` bytes, past which a
// write fails as on a full disk. Run as `user`, standard output is still root's pipe (as
// when root's shell pipes from a program it started as another user), which it may write.
Ran run_program(const fs::path& dir, const std::vector<std::string>& args, const fs::path& input = "/dev/null",
                rlim_t file_limit = RLIM_INFINITY, uid_t user = 0) {
    std::vector<char*> argv{const_cast<char*>(BRIXO95_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const std::string tmp = "TMPDIR=" + (dir / "tmp").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        if (in < 0 || ::chdir(dir.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(127);
        if (user != 0 && (::fchmod(1, 0666) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(127);
        const rlimit limit{file_limit, file_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
        ::putenv(const_cast<char*>(tmp.c_str()));
        ::execv(BRIXO95_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Ran r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    for (int open = 2; open > 0;) {
        ::poll(fds, 2, -1);
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buf[65536];
            const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                into[k]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Reads a FIFO while the program runs. Opened before it starts, without waiting for a
// writer, so that a program that never writes (or replaces the FIFO) cannot hold the test.
class FifoReader {
public:
    explicit FifoReader(const fs::path& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        thread_ = std::thread([this] {
            char buf[65536];
            for (;;) {
                const bool ended = ended_;  // asked before the read: what it wrote is in the pipe
                pollfd p{fd_, POLLIN, 0};
                ::poll(&p, 1, 20);
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0) {
                    got_.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
                if (ended) return;
                if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // no writer now
            }
        });
    }
    ~FifoReader() { take(); }
    // What came, once the program has ended.
    const std::string& take() {
        if (thread_.joinable()) {
            ended_ = true;
            thread_.join();
            ::close(fd_);
        }
        return got_;
    }

private:
    int fd_;
    std::atomic<bool> ended_{false};
    std::string got_;
    std::thread thread_;
};

// An output as it is compared: a PDF without its title (the file's name), a workbook as
// its members but the one with the time of writing (docProps/core.xml), read by Debian's
// python.
std::string comparable(const std::string& output, const fs::path& scratch) {
    if (output.starts_with("%PDF")) return std::regex_replace(output, std::regex("/Title <[0-9A-F]*>"), "/Title");
    if (!output.starts_with("PK")) return output;
    write_file(scratch, output);
    const std::string command =
        "/usr/bin/python3 -c 'import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for n in z.namelist():\n"
        "    if n != \"docProps/core.xml\": sys.stdout.buffer.write(n.encode() + b\"\\n\" + z.read(n))' " +
        scratch.string() + " 2>&1";
    std::FILE* p = ::popen(command.c_str(), "r");
    std::string members;
    char buf[65536];
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) members.append(buf, n);
    if (!p || ::pclose(p) != 0 || members.find("xl/worksheets/sheet1.xml\n<?xml") == std::string::npos)
        ADD_FAILURE() << "not a workbook: " << members.substr(0, 200);
    fs::remove(scratch);
    return members;
}

struct Writer {
    const char* name;
    std::vector<std::string> args;  // the target's name follows
    const char* input = "/dev/null";
};

const Writer kWriters[] = {
    {"calc CSV", {"calc", "in.csv", "-o"}},
    {"calc JSON Lines", {"calc", "in.csv", "--format", "jsonl", "-o"}},
    {"calc xlsx", {"calc", "in.csv", "--format", "xlsx", "-o"}},
    {"sheets PDF", {"sheets", "in.csv", "-o"}},
    {"sheets --prn", {"sheets", "in.csv", "--prn"}},
    {"pdf", {"pdf", "in.prn", "-o"}},
    {"pdf from standard input", {"pdf", "-", "-o"}, "in.prn"},
};

// One run of a writer at a target kind, and what the test sees of it.
struct Trial {
    fs::path dir;
    fs::path target;
    std::string expected;  // the writer's output, as it wrote it to a new file
    Ran run;
    std::optional<FifoReader> reader;
    bool cannot = false;  // the kind cannot be made here
};

// What came equals the writer's output.
void same_output(const Trial& t, const std::string& got) {
    EXPECT_EQ(comparable(got, t.dir / "tmp.zip"), comparable(t.expected, t.dir / "tmp.zip"));
}

struct TargetKind {
    const char* name;
    std::function<void(Trial&)> set_up;  // makes dir/target (or names another)
    std::function<void(Trial&)> check;
    rlim_t file_limit = RLIM_INFINITY;
    uid_t user = 0;  // whom the program runs as
};

mode_t mode_of(const fs::path& f) {
    struct stat st {};
    return ::lstat(f.c_str(), &st) == 0 ? st.st_mode : 0;
}

uid_t owner_of(const fs::path& f) {
    struct stat st {};
    return ::lstat(f.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

void old_file(const fs::path& f, uid_t owner) {
    write_file(f, "old contents\n");
    ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
    ASSERT_EQ(::chown(f.c_str(), owner, owner), 0);
}

void link_to(const fs::path& to, const fs::path& link, uid_t owner) {
    fs::create_symlink(to, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
}

bool make_null_device(const fs::path& f) { return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

void ran(const Trial& t, int status = 0) {
    EXPECT_EQ(t.run.status, status) << t.run.err;
    if (status == 0) {
        EXPECT_EQ(t.run.err.find("cannot"), std::string::npos) << t.run.err;
    }
}

void refused_naming_target(const Trial& t) {
    ran(t, 2);
    EXPECT_NE(t.run.err.find("the output " + t.target.string() + " is a symbolic link"), std::string::npos)
        << t.run.err;
    EXPECT_TRUE(fs::is_symlink(t.target));
}

void written_to_standard_output(Trial& t) {
    ran(t);
    // Less the line naming what was written, where the writer says one.
    const std::size_t said = t.run.out.rfind("/dev/stdout: ");
    same_output(t, t.run.out.substr(0, said));
}

const TargetKind kTargets[] = {
    {"a new file", {},
     [](Trial& t) {
         ran(t);
         same_output(t, read_file(t.target));
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(mode_of(t.target), S_IFREG | (0666 & ~mask));
     }},
    {"a file of mode 0640 and another owner",
     [](Trial& t) { old_file(t.target, kOther); },
     [](Trial& t) {
         ran(t);
         same_output(t, read_file(t.target));
         EXPECT_EQ(mode_of(t.target), S_IFREG | 0640);
         EXPECT_EQ(owner_of(t.target), kOther);
     }},
    {"a device (/dev/null)",
     [](Trial& t) {
         t.cannot = !make_null_device(t.target);
     },
     [](Trial& t) {
         ran(t);
         EXPECT_TRUE(S_ISCHR(mode_of(t.target)));
     }},
    {"a FIFO with a reader",
     [](Trial& t) {
         ASSERT_EQ(::mkfifo(t.target.c_str(), 0600), 0);
         t.reader.emplace(t.target);
     },
     [](Trial& t) {
         ran(t);
         same_output(t, t.reader->take());
         EXPECT_TRUE(S_ISFIFO(mode_of(t.target)));
     }},
    {"/dev/stdout, a pipe", [](Trial& t) { t.target = "/dev/stdout"; }, written_to_standard_output},
    {"/dev/stdout, a pipe of another user",
     [](Trial& t) {
         t.target = "/dev/stdout";
         fs::permissions(t.dir, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
         fs::permissions(t.dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
     },
     written_to_standard_output, RLIM_INFINITY, kOther},
    {"a link to a file, both of one owner",
     [](Trial& t) {
         old_file(t.dir / "real", kOther);
         link_to("real", t.target, kOther);
     },
     [](Trial& t) {
         ran(t);
         same_output(t, read_file(t.dir / "real"));
         EXPECT_EQ(mode_of(t.dir / "real"), S_IFREG | 0640);
         EXPECT_EQ(owner_of(t.dir / "real"), kOther);
         EXPECT_TRUE(fs::is_symlink(t.target));
         EXPECT_EQ(fs::read_symlink(t.target), "real");
     }},
    {"a link of another owner than its file's",
     [](Trial& t) {
         old_file(t.dir / "real", 0);
         link_to("real", t.target, kOther);
     },
     [](Trial& t) {
         refused_naming_target(t);
         EXPECT_EQ(read_file(t.dir / "real"), "old contents\n");
     }},
    {"a link to a FIFO with a reader",
     [](Trial& t) {
         ASSERT_EQ(::mkfifo((t.dir / "fifo").c_str(), 0600), 0);
         link_to(t.dir / "fifo", t.target, 0);
         t.reader.emplace(t.dir / "fifo");
     },
     [](Trial& t) {
         ran(t);
         same_output(t, t.reader->take());
         EXPECT_TRUE(S_ISFIFO(mode_of(t.dir / "fifo")));
         EXPECT_TRUE(fs::is_symlink(t.target));
     }},
    {"a link to a device",
     [](Trial& t) {
         t.cannot = !make_null_device(t.dir / "null");
         if (!t.cannot) link_to("null", t.target, 0);
     },
     [](Trial& t) {
         ran(t);
         EXPECT_TRUE(S_ISCHR(mode_of(t.dir / "null")));
         EXPECT_TRUE(fs::is_symlink(t.target));
     }},
    {"a dangling link", [](Trial& t) { link_to("missing", t.target, 0); },
     [](Trial& t) {
         refused_naming_target(t);
         EXPECT_FALSE(fs::exists(t.dir / "missing"));
     }},
    {"a file on a full disk", [](Trial& t) { old_file(t.target, 0); },
     [](Trial& t) {
         ran(t, 2);
         EXPECT_EQ(read_file(t.target), "old contents\n");
         EXPECT_EQ(mode_of(t.target), S_IFREG | 0640);
     },
     kFullDisk},
};

TEST(OutputTargets, EveryWriterAtEveryKindOfTarget) {
    ScratchFolder scratch;
    const fs::path& dir = scratch.dir;
    write_file(dir / "Stamm.dat", kShippedStamm);
    std::string csv = "tax_class,gross_wage\n";
    for (int k = 0; k < 40; ++k) csv += std::to_string(1 + k % 6) + "," + std::to_string(1000 + 137 * k) + "\n";
    write_file(dir / "in.csv", csv);
    ASSERT_EQ(run_program(dir, {"sheets", "in.csv", "--prn", "in.prn"}).status, 0);
    const std::set<fs::path> fixture{dir / "Stamm.dat", dir / "in.csv", dir / "in.prn", dir / "tmp"};

    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        // The output as the writer makes it, to compare the others with (a PDF's title is
        // the name of its file).
        std::vector<std::string> args = w.args;
        args.push_back("new/target");
        fs::create_directory(dir / "tmp");
        fs::create_directory(dir / "new");
        const Ran made = run_program(dir, args, dir / w.input);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string expected = read_file(dir / "new/target");
        ASSERT_GT(expected.size(), kFullDisk);
        fs::remove_all(dir / "new");

        for (const TargetKind& kind : kTargets) {
            SCOPED_TRACE(kind.name);
            Trial t{dir, dir / "target", expected, {}, {}};
            if (kind.set_up) kind.set_up(t);
            if (::testing::Test::HasFatalFailure()) return;
            if (t.cannot) {
                std::printf("skipped: %s (no device node can be made in %s)\n", kind.name, dir.c_str());
            } else {
                args = w.args;
                args.push_back(t.target.string());
                t.run = run_program(dir, args, dir / w.input, kind.file_limit, kind.user);
                kind.check(t);
            }
            if (t.reader) t.reader->take();
            // Nothing beside: no temporary in the folder nor in the temporary folder.
            EXPECT_TRUE(fs::is_empty(dir / "tmp"));
            for (const auto& e : fs::directory_iterator(dir)) {
                const std::string name = e.path().filename().string();
                if (fixture.count(e.path()) == 0 && name != "target" && name != "real" && name != "fifo" && name != "null")
                    ADD_FAILURE() << "left behind: " << name;
                if (fixture.count(e.path()) == 0) fs::remove(e.path());
            }
        }
    }
}

}  // namespace
