#include "platform/terminal_console.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/keys.h"
#include "platform/terminal_parts.h"

namespace {

std::string terminal_name(const char* term) {
    const char* name = term ? term : std::getenv("TERM");
    return std::string("Der Terminaltyp \"") + (name ? name : "") + "\"";
}

std::string unknown_terminal(const char* term) { return terminal_name(term) + " ist unbekannt."; }

// The program's last screen stays on the display when it ends, as it did on the PC: a
// closing message such as "Es fehlen Dateien !" must still be readable afterwards. So the
// program runs on the terminal's normal screen, not its alternate one. newterm has already
// queued the switch; it is sent and undone at once, and the emptied strings keep ncurses
// from switching again.
void stay_on_normal_screen() {
    char* enter = tigetstr(const_cast<char*>("smcup"));
    char* leave = tigetstr(const_cast<char*>("rmcup"));
    if (!terminal::has_string(enter) || !terminal::has_string(leave)) return;
    const std::string back = leave;
    enter[0] = '\0';
    leave[0] = '\0';
    refresh();
    // Straight to the terminal the program runs on, which need not be standard output.
    if (terminal::tty_fd() >= 0) {
        fflush(nullptr);
        const ssize_t written = ::write(terminal::tty_fd(), back.data(), back.size());
        (void)written;
    }
    clearok(curscr, TRUE);
}

// No flow control: Ctrl-S must not stop the screen; Ctrl-S and Ctrl-Q are keys.
void no_flow_control(int tty_fd) {
    termios modes{};
    if (::tcgetattr(tty_fd, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(tty_fd, TCSANOW, &modes);
    def_prog_mode();
}

}  // namespace

TerminalConsole::TerminalConsole() try : TerminalConsole(stdin, stdout, nullptr) {
} catch (const std::exception& e) {
    std::fprintf(stderr, "brixo95: %s\n", e.what());
    std::exit(1);
}

TerminalConsole::TerminalConsole(std::FILE* in, std::FILE* out, const char* term) {
    if (terminal::in_use()) throw std::runtime_error("Das Terminal ist schon in Gebrauch.");
    const int in_fd = fileno(in);
    const int out_fd = fileno(out);
    if (!::isatty(in_fd) || !::isatty(out_fd))
        throw std::runtime_error("BRIXO 95 läuft nur in einem Terminal (Ein- und Ausgabe sind keines).");
    terminal::choose_locale();

    terminal::watch(out_fd);
    SCREEN* screen = newterm(term, out, in);
    if (screen == nullptr) {
        terminal::unwatch();
        throw std::runtime_error(unknown_terminal(term));
    }
    set_term(screen);
    // A terminal that cannot put the cursor anywhere (such as "dumb") cannot show a form.
    if (!terminal::has_string(tigetstr(const_cast<char*>("cup")))) {
        endwin();
        delscreen(screen);
        terminal::unwatch();
        throw std::runtime_error(terminal_name(term) + " kann den Cursor nicht positionieren.");
    }
    screen_ = new ScreenHandle{screen, in_fd, out_fd, -1};
    active_ = true;
    terminal::set_active(this);

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    terminal::define_keypad_keys();
    set_escdelay(25);
    no_flow_control(out_fd);
    if (has_colors() && start_color() == OK) {
        use_default_colors();
        colours_ = true;
        sixteen_colours_ = COLORS >= 16;
    }
    stay_on_normal_screen();
    terminal::prepare_reset_sequence();
    clear();
}

TerminalConsole::~TerminalConsole() {
    restore();
    if (screen_ != nullptr) {
        delscreen(screen_->screen);
        delete screen_;
    }
}

void TerminalConsole::restore() {
    if (!active_) return;
    active_ = false;
    endwin();
    terminal::unwatch();
}

std::optional<int> TerminalConsole::next_key(const VideoMemory& video, Wait wait) {
    terminal::leave_if_signalled();
    // A table printing polls once per row, mostly while nothing is typed. Such a poll asks
    // the input directly, and at most once a millisecond: no one types faster. ncurses is
    // asked now and then all the same, for a resized window.
    if (wait == Wait::Poll && input_drained_ && ++quiet_polls_ % 1024 != 0) {
        const auto now = std::chrono::steady_clock::now();
        const bool asked_lately = now - last_input_check_ < std::chrono::milliseconds(1);
        if (!asked_lately) last_input_check_ = now;
        if (asked_lately || !terminal::input_waiting(screen_->in_fd)) {
            draw(video);
            return std::nullopt;
        }
    }
    wait_for_room();
    draw(video);
    for (;;) {
        wint_t ch = 0;
        int got = ERR;
        if (pending_) {
            got = pending_->first;
            ch = static_cast<wint_t>(pending_->second);
            pending_.reset();
        } else {
            got = terminal::get_key(ch, wait == Wait::Block ? terminal::kKeyWaitMs : 0, screen_->in_fd);
        }
        input_drained_ = got == ERR;
        if (got == ERR) {
            if (wait == Wait::Poll) return std::nullopt;
            continue;
        }
        if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
            resized(video);
            continue;
        }
        if (got != KEY_CODE_YES && ch == key::Esc) {
            if (auto k = after_escape()) return k;
            continue;
        }
        if (auto k = dos_key_of(got == KEY_CODE_YES, static_cast<int>(ch))) return k;
    }
}

int TerminalConsole::read_key(const VideoMemory& video) { return *next_key(video, Wait::Block); }

std::optional<int> TerminalConsole::poll_key(const VideoMemory& video) { return next_key(video, Wait::Poll); }

void TerminalConsole::show(const VideoMemory& video) {
    terminal::leave_if_signalled();
    wait_for_room();
    draw(video);
}

void TerminalConsole::beep() { ::beep(); }

int TerminalConsole::video_mode() const { return colours_ ? kColourTextMode : kMonoTextMode; }

Date TerminalConsole::today() const { return system_date(); }
