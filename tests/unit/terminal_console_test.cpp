// The terminal backend on a pseudo terminal: what the keyboard sends becomes DOS keys,
// the screen goes out in the PC colours, and the terminal is given back on every way out.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include "cp437/cp437.h"
#include "platform/keys.h"
#include "platform/terminal_console.h"
#include "printer/printer_port.h"
#include "program/program.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// A pseudo terminal; the test plays the terminal on the master side.
struct Pty {
    int master = -1;
    int slave = -1;

    explicit Pty(int rows = 25, int cols = 80) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) std::abort();
        resize(rows, cols);
    }
    ~Pty() {
        ::close(slave);
        ::close(master);
    }
    void resize(int rows, int cols) const {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ::ioctl(master, TIOCSWINSZ, &ws);
    }
    void type(const std::string& bytes) const {
        if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    }
    // Bytes typed but not yet read by the program.
    int unread_input() const {
        int n = 0;
        ::ioctl(slave, FIONREAD, &n);
        return n;
    }
    termios modes() const {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
};

// Collects everything the program sends to the terminal.
class OutputReader {
public:
    explicit OutputReader(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~OutputReader() {
        stop_ = true;
        thread_.join();
    }
    bool wait_for(const std::string& text, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return seen_.find(text, from_) != std::string::npos; });
    }
    // Later waits only look at output from here on.
    void mark() {
        std::lock_guard lock(mutex_);
        from_ = seen_.size();
    }
    std::string since_mark() {
        std::lock_guard lock(mutex_);
        return seen_.substr(from_);
    }

private:
    void run() {
        char buf[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            seen_.append(buf, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string seen_;
    std::size_t from_ = 0;
    std::thread thread_;
};

// A console on its own pseudo terminal.
struct OnPty {
    Pty pty;
    std::FILE* in;
    std::FILE* out;

    explicit OnPty(int rows = 25, int cols = 80)
        : pty(rows, cols), in(fdopen(dup(pty.slave), "r")), out(fdopen(dup(pty.slave), "w")) {}
    ~OnPty() {
        std::fclose(in);
        std::fclose(out);
    }
};

// Waits for a child on the pseudo terminal, reading what it sends so that it never blocks
// on a full terminal. A child still running after some seconds is killed: false.
bool ended_while_draining(pid_t child, int master, int& status) {
    char buf[4096];
    for (int i = 0; i < 1000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && ::read(master, buf, sizeof buf) < 0) ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

VideoMemory screen_with(const std::string& utf8_row1, unsigned char attr = 0x07) {
    VideoMemory v;
    const std::string bytes = cp437::from_utf8(utf8_row1);
    for (std::size_t i = 0; i < bytes.size() && i < kCols; ++i)
        v.at(1, static_cast<int>(i) + 1) = Cell{static_cast<unsigned char>(bytes[i]), attr};
    return v;
}

TEST(TerminalConsole, KeysArriveAsDosKeys) {
    OnPty t;
    OutputReader screen(t.pty.master);
    TerminalConsole console(t.in, t.out, "xterm-256color");
    const VideoMemory video;
    // No flow control: Ctrl-S would stop the screen and never reach the program.
    ASSERT_EQ(t.pty.modes().c_iflag & (IXON | IXOFF), 0u);
    struct Case {
        const char* sent;
        int key;
    };
    const Case cases[] = {
        {"\r", key::Enter},     {"\n", key::Enter},      {"\x1b", key::Esc},        {"\x7f", key::Backspace},
        {"\x08", key::Backspace}, {"\x07", key::CtrlG},  {"a", 'a'},                {"7", '7'},
        {",", ','},             {"\xc3\xa4", 0x84},      {"\xc3\x96", 0x99},        {"\xc3\x9f", 0xE1},
        {"\x1bOA", key::Up},    {"\x1bOB", key::Down},   {"\x1bOD", key::Left},     {"\x1bOC", key::Right},
        {"\x1b[2~", key::Ins},  {"\x1b[3~", key::Del},   {"\x1bOR", key::F3},       {"\x1bOH", key::Home},
        {"\x1bOF", key::End},   {"\x1b[5~", key::PgUp},  {"\x1b[6~", key::PgDn},    {"\x1bOP", key::extended(59)},
        {"\x13", 19},           {"\x11", 17},
    };
    for (const Case& c : cases) {
        t.pty.type(c.sent);
        EXPECT_EQ(console.read_key(video), c.key) << "sent " << testing::PrintToString(std::string(c.sent));
    }
    // Esc typed right before a key: both arrive.
    t.pty.type("\x1b\x1bOA");
    EXPECT_EQ(console.read_key(video), key::Esc);
    EXPECT_EQ(console.read_key(video), key::Up);
    // A character outside code page 437 is no DOS key: it is dropped.
    t.pty.type("\xe2\x82\xac" "b");
    EXPECT_EQ(console.read_key(video), 'b');
}

// What the keypad, Alt and keys unknown to the terminal's description send, on terminals
// that name them differently or not at all. Each is followed by a "z" that must come next.
TEST(TerminalConsole, KeypadAltAndUnnamedSequencesOnEveryTerminal) {
    struct Case {
        const char* sent;
        std::optional<int> key;  // nullopt: no key at all
    };
    const Case cases[] = {
        {"\x1bOM", key::Enter}, {"\x1bOp", '0'}, {"\x1bOq", '1'}, {"\x1bOr", '2'}, {"\x1bOs", '3'},
        {"\x1bOt", '4'},        {"\x1bOu", '5'}, {"\x1bOv", '6'}, {"\x1bOw", '7'}, {"\x1bOx", '8'},
        {"\x1bOy", '9'},        {"\x1bOn", '.'}, {"\x1bOl", ','}, {"\x1bOm", '-'}, {"\x1bOk", '+'},
        {"\x1bOj", '*'},        {"\x1bOo", '/'},
        // Home and End in every form terminals send them (tmux sends ESC [ 1 ~ whatever TERM says).
        {"\x1b[1~", key::Home}, {"\x1b[4~", key::End}, {"\x1b[H", key::Home}, {"\x1b[F", key::End},
        {"\x1bOH", key::Home},  {"\x1bOF", key::End},  {"\x1b[7~", key::Home}, {"\x1b[8~", key::End},
        // Alt with a key: DOS's extended key for it, never Esc.
        {"\x1bx", key::extended(45)}, {"\x1b" "A", key::extended(30)}, {"\x1bq", key::extended(16)},
        {"\x1bm", key::extended(50)}, {"\x1b" "1", key::extended(120)}, {"\x1b" "0", key::extended(129)},
        {"\x1b#", std::nullopt},      {"\x1b\xc3\xa4", std::nullopt},
        // Sequences no description names (Ctrl-Up, Alt-Up, a keypad "=").
        {"\x1b[1;5A", std::nullopt},  {"\x1b[1;3A", std::nullopt}, {"\x1bOX", std::nullopt},
    };
    for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "vt100", "linux"}) {
        if (std::system(("infocmp " + std::string(term) + " >/dev/null 2>&1").c_str()) != 0) continue;  // not here
        OnPty t;
        OutputReader screen(t.pty.master);
        TerminalConsole console(t.in, t.out, term);
        const VideoMemory video;
        for (const Case& c : cases) {
            const std::string trace = std::string(term) + ", sent " + testing::PrintToString(std::string(c.sent));
            t.pty.type(std::string(c.sent) + "z");
            if (c.key) {
                EXPECT_EQ(console.read_key(video), *c.key) << trace;
            }
            EXPECT_EQ(console.read_key(video), 'z') << trace;
        }
        // A lone Esc is Esc.
        t.pty.type("\x1b");
        EXPECT_EQ(console.read_key(video), key::Esc) << term;
    }
}

TEST(TerminalConsole, PollDoesNotWait) {
    OnPty t;
    OutputReader screen(t.pty.master);
    TerminalConsole console(t.in, t.out, "xterm-256color");
    const VideoMemory video;
    EXPECT_EQ(console.poll_key(video), std::nullopt);
    t.pty.type("\x1bOR");
    std::optional<int> k;
    for (int i = 0; i < 200 && !k; ++i) {
        k = console.poll_key(video);
        if (!k) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(k, key::F3);
}

TEST(TerminalConsole, VideoModeFollowsTheColoursOfTheTerminal) {
    for (auto [term, mode] : {std::pair{"xterm-256color", kColourTextMode}, std::pair{"vt100", kMonoTextMode}}) {
        OnPty t;
        OutputReader screen(t.pty.master);
        TerminalConsole console(t.in, t.out, term);
        EXPECT_EQ(console.video_mode(), mode) << term;
    }
}

TEST(TerminalConsole, CellsGoOutAsUnicodeInThePcColours) {
    OnPty t;
    OutputReader screen(t.pty.master);
    TerminalConsole console(t.in, t.out, "xterm-256color");
    VideoMemory video = screen_with("╔═╗", 0x4F);  // bright white on red
    video.at(2, 1) = Cell{0x84, 0x1E};            // "ä", yellow on blue
    video.at(3, 1) = Cell{255, 0x07};             // shows as a blank
    console.show(video);
    ASSERT_TRUE(screen.wait_for("\xc3\xa4")) << screen.since_mark();
    const std::string out = screen.since_mark();
    EXPECT_NE(out.find("╔═╗"), std::string::npos) << "box drawing characters";
    EXPECT_NE(out.find("\x1b[97m"), std::string::npos) << "bright white foreground";
    EXPECT_NE(out.find("\x1b[41m"), std::string::npos) << "PC red is curses red";
    EXPECT_NE(out.find("\x1b[93m"), std::string::npos) << "PC yellow (14) is bright yellow";
    EXPECT_NE(out.find("\x1b[44m"), std::string::npos) << "PC blue is curses blue";
    EXPECT_EQ(out.find("\xc3\xbf"), std::string::npos) << "255 is not shown as ÿ";

    // Only what changed goes out again.
    screen.mark();
    video.at(1, 2) = Cell{'X', 0x4F};
    console.show(video);
    ASSERT_TRUE(screen.wait_for("X"));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(screen.since_mark().find("╔"), std::string::npos) << screen.since_mark();
}

TEST(TerminalConsole, ATooSmallWindowShowsAMessageAndSwallowsKeys) {
    OnPty t(20, 60);
    OutputReader screen(t.pty.master);
    TerminalConsole console(t.in, t.out, "xterm-256color");
    int got = 0;
    std::thread program([&] { got = console.read_key(screen_with("Hauptmenü")); });

    ASSERT_TRUE(screen.wait_for("zu klein")) << screen.since_mark();
    ASSERT_TRUE(screen.wait_for("60 x 20"));
    t.pty.type("x");
    // A typed byte reaches the program's side a moment after the write, so "nothing
    // unread" counts only once it has held for a while.
    for (int i = 0, quiet = 0; i < 500 && quiet < 5; ++i) {
        std::this_thread::sleep_for(10ms);
        quiet = t.pty.unread_input() > 0 ? 0 : quiet + 1;
    }
    ASSERT_EQ(t.pty.unread_input(), 0);

    screen.mark();
    t.pty.resize(25, 80);
    ::kill(::getpid(), SIGWINCH);
    ASSERT_TRUE(screen.wait_for("Hauptmen\xc3\xbc")) << "the screen is drawn again after the resize";
    t.pty.type("y");
    program.join();
    EXPECT_EQ(got, 'y');
}

TEST(TerminalConsole, RestoreGivesTheTerminalBack) {
    OnPty t;
    OutputReader screen(t.pty.master);
    const termios before = t.pty.modes();
    {
        TerminalConsole console(t.in, t.out, "xterm-256color");
        console.show(VideoMemory{});
        EXPECT_EQ(t.pty.modes().c_lflag & ICANON, 0u);
        console.restore();
        EXPECT_EQ(t.pty.modes().c_lflag, before.c_lflag);
        EXPECT_EQ(t.pty.modes().c_iflag, before.c_iflag) << "flow control as it was";
        console.restore();  // twice is harmless; so is the destructor after it
    }
    EXPECT_EQ(t.pty.modes().c_lflag, before.c_lflag);
}

// A terminal without a description, or one that cannot position the cursor, is refused,
// saying which, and left as it was found.
TEST(TerminalConsole, RefusesUnknownTerminalsAndThoseThatCannotPositionTheCursor) {
    const struct {
        const char* term;
        const char* message;
    } cases[] = {
        {"dumb", "Der Terminaltyp \"dumb\" kann den Cursor nicht positionieren."},
        {"no-such-terminal", "Der Terminaltyp \"no-such-terminal\" ist unbekannt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        OnPty t;
        OutputReader screen(t.pty.master);
        const termios before = t.pty.modes();
        try {
            TerminalConsole console(t.in, t.out, c.term);
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(t.pty.modes().c_lflag, before.c_lflag);
        TerminalConsole usable(t.in, t.out, "xterm-256color");  // the terminal is free again
    }
}

// Whatever escapes a feature (the memory running out in the main menu, any other fault)
// ends the run with status 1, the terminal's modes back and one German line on stderr.
TEST(TerminalConsole, AFaultEscapingAFeatureEndsWithStatus1AndTheTerminalBack) {
    struct Case { bool out_of_memory; const char* message; };
    const Case cases[] = {
        {true, "brixo95: Nicht genug Arbeitsspeicher - das Programm wurde beendet.\n"},
        {false, "brixo95: Unerwarteter Programmfehler - das Programm wurde beendet.\n"},
    };
    for (const Case& c : cases) {
        Pty pty;
        const termios before = pty.modes();
        const ScratchFolder scratch;
        const std::filesystem::path& dir = scratch.dir;
        write_file(dir / "Stamm.dat", kShippedStamm);
        int err[2];
        ASSERT_EQ(::pipe(err), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(err[1], 2);
            struct FailingTerminal : TerminalConsole {
                using TerminalConsole::TerminalConsole;
                bool out_of_memory = false;
                int read_key(const VideoMemory& v) override {
                    show(v);
                    if (out_of_memory) throw std::bad_alloc();
                    throw std::logic_error("kaputt");
                }
            };
            FailingTerminal console(fdopen(dup(pty.slave), "r"), fdopen(dup(pty.slave), "w"), "xterm-256color");
            console.out_of_memory = c.out_of_memory;
            program::Program program(console, dir);
            ::_exit(shell::run_on_terminal(console, [&] { return shell::run_program(program); }));
        }
        ::close(err[1]);
        int status = 0;
        if (!ended_while_draining(child, pty.master, status)) FAIL() << "the program did not end";
        char buf[4096];
        std::string message;
        for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
        ::close(err[0]);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(pty.modes().c_lflag, before.c_lflag);
    }
}

TEST(TerminalConsole, RefusesStreamsThatAreNoTerminal) {
    std::FILE* file = std::tmpfile();
    EXPECT_THROW(TerminalConsole(file, file, "xterm-256color"), std::runtime_error);
    std::fclose(file);
}

// A signal ends the program with 128 + signal and the terminal's modes back, both while it
// waits for a key and while it is busy elsewhere. Lines a printout has sent before the key
// wait are in its file, not lost in the port's queue.
TEST(TerminalConsole, SignalsEndTheProgramAndGiveTheTerminalBack) {
    char printout_name[] = "/tmp/brixo_printout_XXXXXX";
    const int printout_fd = ::mkstemp(printout_name);
    ASSERT_GE(printout_fd, 0);
    ::close(printout_fd);
    const std::string printed_line = "   4000.65 I,IV     720.50";
    for (const bool busy : {false, true}) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            Pty pty;
            const termios before = pty.modes();
            std::filesystem::resize_file(printout_name, 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                std::FILE* in = fdopen(dup(pty.slave), "r");
                std::FILE* out = fdopen(dup(pty.slave), "w");
                TerminalConsole console(in, out, "xterm-256color");
                PrinterPort printout(printout_name);
                printout.print_line(printed_line);
                console.show(screen_with("bereit"));
                if (busy) {
                    for (;;) ::pause();
                }
                console.read_key(VideoMemory{});
                ::_exit(0);
            }
            // Drain the output until the screen is up, then send the signal.
            std::string seen;
            char buf[4096];
            for (int i = 0; i < 500 && seen.find("bereit") == std::string::npos; ++i) {
                pollfd p{pty.master, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) {
                    const ssize_t n = ::read(pty.master, buf, sizeof buf);
                    if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
                }
            }
            ASSERT_NE(seen.find("bereit"), std::string::npos);
            ::kill(child, sig);
            int status = 0;
            if (!ended_while_draining(child, pty.master, status))
                FAIL() << "signal " << sig << (busy ? " while busy" : "") << " did not end the program";
            ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << (busy ? " while busy" : "");
            EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
            EXPECT_EQ(pty.modes().c_lflag, before.c_lflag) << "signal " << sig;
            if (!busy) {
                EXPECT_EQ(read_file(printout_name), printed_line + "\r\n") << "signal " << sig;
            }
        }
    }
    ::unlink(printout_name);
}

// A terminal that takes no more output (its window hung, its buffer full) must not keep a
// signal from ending the program: the terminal's modes come back all the same.
TEST(TerminalConsole, ASignalEndsTheProgramWhenTheTerminalTakesNoOutput) {
    Pty pty;
    const termios before = pty.modes();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        std::FILE* in = fdopen(dup(pty.slave), "r");
        std::FILE* out = fdopen(dup(pty.slave), "w");
        TerminalConsole console(in, out, "xterm-256color");
        // Fill the terminal's output buffer: nobody reads the other side.
        const int fill = ::open(ptsname(pty.master), O_WRONLY | O_NONBLOCK | O_NOCTTY);
        const std::string junk(4096, 'x');
        while (::write(fill, junk.data(), junk.size()) > 0) {
        }
        if (::write(ready[1], "r", 1) != 1) ::_exit(1);
        for (unsigned char c = 'a';; c = c == 'z' ? 'a' : c + 1) {
            VideoMemory video;
            for (int row = 1; row <= kRows; ++row)
                for (int col = 1; col <= kCols; ++col) video.at(row, col) = Cell{c, 0x1F};
            console.show(video);  // blocks in its write
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
    if (::waitpid(child, nullptr, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "SIGTERM did not end a program whose terminal takes no output";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(pty.modes().c_lflag, before.c_lflag);
    EXPECT_EQ(pty.modes().c_iflag, before.c_iflag);
}

}  // namespace
