// The way out on a signal. The handler only notes the signal; the key wait notices it
// within one timeout and leaves through endwin. Should the program be busy elsewhere, an
// alarm (or a second signal) resets the terminal with async-signal-safe calls only.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/console.h"
#include "platform/terminal_parts.h"

namespace terminal {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Lock-free, so a handler may set it whichever thread the signal finds.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
void (*g_exit_hook)() = nullptr;
TerminalConsole* g_active = nullptr;
struct sigaction g_previous[std::size(kSignals)];
struct sigaction g_previous_alarm;

int g_tty_fd = -1;
termios g_tty_modes;
bool g_have_tty_modes = false;
char g_reset[512];
std::size_t g_reset_length = 0;

// A terminal that reads nothing (stopped, or its window hung) must not hold the way out:
// the reset goes out without blocking, with a short wait for room, and the modes are set
// without waiting for the output to drain.
constexpr int kResetWaits = 10;
constexpr int kResetWaitMs = 50;

void write_reset_and_modes() {
    if (g_tty_fd < 0) return;
    const int flags = ::fcntl(g_tty_fd, F_GETFL);
    if (flags >= 0) ::fcntl(g_tty_fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    for (int waits = 0; done < g_reset_length;) {
        const ssize_t n = ::write(g_tty_fd, g_reset + done, g_reset_length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && waits++ < kResetWaits) {
            pollfd p{g_tty_fd, POLLOUT, 0};
            ::poll(&p, 1, kResetWaitMs);
        } else {
            break;
        }
    }
    if (flags >= 0) ::fcntl(g_tty_fd, F_SETFL, flags);
    if (g_have_tty_modes) ::tcsetattr(g_tty_fd, TCSANOW, &g_tty_modes);
}

extern "C" void on_alarm(int) {
    write_reset_and_modes();
    ::_exit(128 + g_signal);
}

extern "C" void on_signal(int sig) {
    if (g_signal != 0) on_alarm(0);  // asked twice: leave at once
    g_signal = sig;
    ::alarm(1);
}

// The terminal input's state, asked without reading it: poll's events; POLLERR when the
// poll itself failed, POLLIN when a signal cut it short (a full read finds out more).
short input_events(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return errno == EINTR ? POLLIN : POLLERR;
    return p.revents;
}

// After a failed read: has the terminal gone away (hang-up, closed input)?
bool terminal_gone(int fd) { return (input_events(fd) & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked key wait returns at once
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    struct sigaction alarm_action {};
    alarm_action.sa_handler = on_alarm;
    sigemptyset(&alarm_action.sa_mask);
    sigaction(SIGALRM, &alarm_action, &g_previous_alarm);
}

void remove_signal_handlers() {
    ::alarm(0);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    sigaction(SIGALRM, &g_previous_alarm, nullptr);
}

}  // namespace

bool in_use() { return g_active != nullptr; }

void watch(int tty_fd) {
    g_tty_fd = tty_fd;
    g_have_tty_modes = ::tcgetattr(tty_fd, &g_tty_modes) == 0;
    g_signal = 0;
    install_signal_handlers();
}

void set_active(TerminalConsole* console) { g_active = console; }

void unwatch() {
    remove_signal_handlers();
    g_tty_fd = -1;
    g_active = nullptr;
}

int tty_fd() { return g_tty_fd; }

void prepare_reset_sequence() {
    g_reset_length = 0;
    for (const char* cap : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
        const char* s = tigetstr(const_cast<char*>(cap));
        if (!has_string(s)) continue;
        const std::size_t n = std::strlen(s);
        if (g_reset_length + n >= sizeof g_reset) break;
        std::memcpy(g_reset + g_reset_length, s, n);
        g_reset_length += n;
    }
}

void leave_if_signalled() {
    const int sig = g_signal;
    if (sig == 0) return;
    // Should giving the terminal back block, the alarm gives it back the hard way.
    ::alarm(1);
    if (g_active != nullptr) g_active->restore();
    ::alarm(0);
    if (g_exit_hook != nullptr) g_exit_hook();
    ::_exit(128 + sig);
}

bool input_waiting(int fd) { return input_events(fd) != 0; }

int get_key(wint_t& ch, int timeout_ms, int in_fd) {
    timeout(timeout_ms);
    const int got = get_wch(&ch);
    leave_if_signalled();
    if (got == ERR && timeout_ms != 0 && terminal_gone(in_fd)) {
        g_signal = SIGHUP;
        leave_if_signalled();
    }
    return got;
}

}  // namespace terminal

void set_signal_exit_hook(void (*hook)()) { terminal::g_exit_hook = hook; }
