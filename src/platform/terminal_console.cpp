#include "platform/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>

#include <chrono>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

struct TerminalConsole::ScreenHandle {
    SCREEN* screen = nullptr;
    int in_fd = -1;
    int out_fd = -1;
    int cursor = -1;  // what curs_set last got
};

namespace {

// The way out on a signal. The handler only notes the signal; the key wait notices it
// within one timeout and leaves through endwin. Should the program be busy elsewhere, an
// alarm (or a second signal) resets the terminal with async-signal-safe calls only.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kKeyWaitMs = 100;

volatile std::sig_atomic_t g_signal = 0;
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

// The terminal input's state, asked without reading it: poll's events; POLLERR when the
// poll itself failed, POLLIN when a signal cut it short (a full read finds out more).
short input_events(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return errno == EINTR ? POLLIN : POLLERR;
    return p.revents;
}

// After a failed read: has the terminal gone away (hang-up, closed input)?
bool terminal_gone(int fd) { return (input_events(fd) & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

// Bytes, or a hang-up or error, waiting on the input: the full read looks at them.
bool input_waiting(int fd) { return input_events(fd) != 0; }

// One key from ncurses, or ERR when none came within the timeout. Leaves the program on a
// signal, and on a lost terminal as a hang-up would: nobody can answer any more.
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

bool has_string(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s; }

// The bytes endwin would send, prepared while it is still safe to ask terminfo.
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

// The program's last screen stays on the display when it ends, as it did on the PC: a
// closing message such as "Es fehlen Dateien !" must still be readable afterwards. So the
// program runs on the terminal's normal screen, not its alternate one. newterm has already
// queued the switch; it is sent and undone at once, and the emptied strings keep ncurses
// from switching again.
void stay_on_normal_screen() {
    char* enter = tigetstr(const_cast<char*>("smcup"));
    char* leave = tigetstr(const_cast<char*>("rmcup"));
    if (!has_string(enter) || !has_string(leave)) return;
    const std::string back = leave;
    enter[0] = '\0';
    leave[0] = '\0';
    refresh();
    // Straight to the terminal the program runs on, which need not be standard output.
    if (g_tty_fd >= 0) {
        fflush(nullptr);
        const ssize_t written = ::write(g_tty_fd, back.data(), back.size());
        (void)written;
    }
    clearok(curscr, TRUE);
}

std::string unknown_terminal(const char* term) {
    const char* name = term ? term : std::getenv("TERM");
    return std::string("Der Terminaltyp \"") + (name ? name : "") + "\" ist unbekannt.";
}

// Box drawing and umlauts need a UTF-8 character set; a plain "C" locale gets C.UTF-8.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in curses numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int brightness(int pc_colour) {
    int b = (pc_colour & 8) ? 8 : 0;
    for (int bit = 1; bit < 8; bit <<= 1) b += (pc_colour & bit) != 0;
    return b;
}

std::wstring wide(const std::string& utf8) {
    std::wstring out;
    for (unsigned char b : cp437::from_utf8(utf8)) out += static_cast<wchar_t>(cp437::to_unicode(b));
    return out;
}

// Breaks a text into lines of at most `width` characters at blanks.
std::vector<std::wstring> wrap(const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    std::wstring line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(L' ', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring word = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? L"" : L" ") + word;
        while (static_cast<int>(line.size()) > width) {
            lines.push_back(line.substr(0, width));
            line.erase(0, width);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The keypad in application mode (the program switches it on) sends these, whether the
// terminal's description knows them or not; each is the key printed on it.
struct KeypadKey {
    const char* sequence;
    int dos_key;
};
constexpr KeypadKey kKeypad[] = {
    {"\033OM", key::Enter},
    {"\033Op", '0'}, {"\033Oq", '1'}, {"\033Or", '2'}, {"\033Os", '3'}, {"\033Ot", '4'},
    {"\033Ou", '5'}, {"\033Ov", '6'}, {"\033Ow", '7'}, {"\033Ox", '8'}, {"\033Oy", '9'},
    {"\033On", '.'}, {"\033Ol", ','}, {"\033Om", '-'}, {"\033Ok", '+'}, {"\033Oj", '*'},
    {"\033Oo", '/'},
};
// ncurses hands them out as these codes, past its own.
constexpr int kFirstKeypadCode = KEY_MAX + 1;

void define_keypad_keys() {
    for (std::size_t i = 0; i < std::size(kKeypad); ++i)
        define_key(kKeypad[i].sequence, kFirstKeypadCode + static_cast<int>(i));
}

}  // namespace

void set_signal_exit_hook(void (*hook)()) { g_exit_hook = hook; }

std::optional<int> dos_alt_key_of(int value) {
    // The scan codes of the letter keys, row by row of the PC keyboard.
    constexpr struct {
        const char* letters;
        int first_scan;
    } kRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    if (value >= 'A' && value <= 'Z') value += 'a' - 'A';
    if (value >= 'a' && value <= 'z') {
        for (const auto& row : kRows)
            if (const char* at = std::strchr(row.letters, value))
                return key::extended(row.first_scan + static_cast<int>(at - row.letters));
    }
    if (value >= '1' && value <= '9') return key::extended(120 + value - '1');
    if (value == '0') return key::extended(129);
    if (value == '-') return key::extended(130);
    if (value == '=') return key::extended(131);
    return std::nullopt;
}

std::optional<int> dos_key_of(bool is_code, int value) {
    if (!is_code) {
        switch (value) {
            case '\r':
            case '\n': return key::Enter;
            case 127:
            case 8: return key::Backspace;
            case 0: return std::nullopt;
            default: break;
        }
        if (value < 128) return value;
        const std::string b = cp437::from_utf8(cp437::encode_utf8(static_cast<char32_t>(value)));
        if (b.size() != 1 || b[0] == '?') return std::nullopt;
        return static_cast<unsigned char>(b[0]);
    }
    if (value >= KEY_F(1) && value <= KEY_F(10)) return key::extended(59 + (value - KEY_F(1)));
    switch (value) {
        case KEY_ENTER: return key::Enter;
        case KEY_BACKSPACE: return key::Backspace;
        case KEY_UP: return key::Up;
        case KEY_DOWN: return key::Down;
        case KEY_LEFT: return key::Left;
        case KEY_RIGHT: return key::Right;
        case KEY_IC: return key::Ins;
        case KEY_DC: return key::Del;
        case KEY_HOME:
        case KEY_A1: return key::Home;
        case KEY_END:
        case KEY_C1: return key::End;
        case KEY_PPAGE:
        case KEY_A3: return key::PgUp;
        case KEY_NPAGE:
        case KEY_C3: return key::PgDn;
        case KEY_BTAB: return key::extended(15);
        default: break;
    }
    if (value == KEY_F(11)) return key::extended(133);
    if (value == KEY_F(12)) return key::extended(134);
    if (value >= kFirstKeypadCode && value < kFirstKeypadCode + static_cast<int>(std::size(kKeypad)))
        return kKeypad[value - kFirstKeypadCode].dos_key;
    return std::nullopt;
}

TerminalConsole::TerminalConsole() try : TerminalConsole(stdin, stdout, nullptr) {
} catch (const std::exception& e) {
    std::fprintf(stderr, "brixo95: %s\n", e.what());
    std::exit(1);
}

TerminalConsole::TerminalConsole(std::FILE* in, std::FILE* out, const char* term) {
    if (g_active != nullptr) throw std::runtime_error("Das Terminal ist schon in Gebrauch.");
    const int in_fd = fileno(in);
    const int out_fd = fileno(out);
    if (!::isatty(in_fd) || !::isatty(out_fd))
        throw std::runtime_error("BRIXO 95 läuft nur in einem Terminal (Ein- und Ausgabe sind keines).");
    choose_locale();

    g_tty_fd = out_fd;
    g_have_tty_modes = ::tcgetattr(out_fd, &g_tty_modes) == 0;
    g_signal = 0;
    // Ours before ncurses starts, so it keeps them instead of installing its own.
    install_signal_handlers();
    SCREEN* screen = newterm(term, out, in);
    if (screen == nullptr) {
        remove_signal_handlers();
        g_tty_fd = -1;
        throw std::runtime_error(unknown_terminal(term));
    }
    set_term(screen);
    // A terminal that cannot put the cursor anywhere (such as "dumb") cannot show a form.
    if (!has_string(tigetstr(const_cast<char*>("cup")))) {
        endwin();
        delscreen(screen);
        remove_signal_handlers();
        g_tty_fd = -1;
        throw std::runtime_error(unknown_terminal(term));
    }
    screen_ = new ScreenHandle{screen, in_fd, out_fd, -1};
    active_ = true;
    g_active = this;

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    define_keypad_keys();
    set_escdelay(25);
    // No flow control: Ctrl-S must not stop the screen; Ctrl-S and Ctrl-Q are keys.
    termios modes{};
    if (::tcgetattr(out_fd, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        ::tcsetattr(out_fd, TCSANOW, &modes);
        def_prog_mode();
    }
    if (has_colors() && start_color() == OK) {
        use_default_colors();
        colours_ = true;
        sixteen_colours_ = COLORS >= 16;
    }
    stay_on_normal_screen();
    prepare_reset_sequence();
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
    remove_signal_handlers();
    g_tty_fd = -1;
    g_active = nullptr;
}

bool TerminalConsole::big_enough() const { return LINES >= kRows && COLS >= kCols; }

short TerminalConsole::pair_for(int fg, int bg) {
    const auto key = std::make_pair(fg, bg);
    if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's own colours
    const short pair = next_pair_++;
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    pairs_.emplace(key, pair);
    return pair;
}

void TerminalConsole::draw(const VideoMemory& video) {
    // Nothing changed since the last draw (a table printing polls once per row): the
    // terminal is up to date already.
    if (shown_valid_ && std::memcmp(shown_.cells.data(), video.cells.data(), sizeof video.cells) == 0 &&
        shown_.cursor_row == video.cursor_row &&
        shown_.cursor_col == video.cursor_col && shown_.cursor_visible == video.cursor_visible)
        return;
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            const Cell& cell = video.at(row, col);
            if (shown_valid_ && shown_.at(row, col) == cell) continue;
            const int fg = cell.attr & 0x0F;
            const int bg = cell.attr >> 4;
            attr_t attrs = A_NORMAL;
            short pair = 0;
            if (!colours_) {
                if (brightness(bg) > brightness(fg)) attrs |= A_REVERSE;
                if (fg & 8) attrs |= A_BOLD;
            } else if (sixteen_colours_) {
                pair = pair_for(kCursesColour[fg & 7] + (fg & 8), kCursesColour[bg & 7] + (bg & 8));
            } else {
                pair = pair_for(kCursesColour[fg & 7], kCursesColour[bg & 7]);
                if (fg & 8) attrs |= A_BOLD;
            }
            const wchar_t glyph[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.ch)), L'\0'};
            cchar_t cc;
            setcchar(&cc, glyph, attrs, pair, nullptr);
            mvadd_wch(row - 1, col - 1, &cc);
        }
    }
    shown_ = video;
    shown_valid_ = true;
    const int cursor = video.cursor_visible ? 1 : 0;
    if (cursor != screen_->cursor) {
        curs_set(cursor);
        screen_->cursor = cursor;
    }
    move(video.cursor_row - 1, video.cursor_col - 1);
    refresh();
}

void TerminalConsole::draw_too_small() {
    erase();
    const std::wstring text =
        wide("Das Fenster ist zu klein: BRIXO 95 braucht mindestens 80 x 25 Zeichen. Jetzt sind es " +
             std::to_string(COLS) + " x " + std::to_string(LINES) +
             ". Bitte vergrößern Sie das Fenster.");
    int row = 0;
    for (const std::wstring& line : wrap(text, COLS > 0 ? COLS : 1)) {
        if (row >= LINES) break;
        mvaddwstr(row++, 0, line.c_str());
    }
    if (screen_->cursor != 0) {
        curs_set(0);
        screen_->cursor = 0;
    }
    refresh();
}

void TerminalConsole::wait_for_room() {
    if (big_enough()) return;
    while (!big_enough()) {
        draw_too_small();
        wint_t ch;
        get_key(ch, kKeyWaitMs, screen_->in_fd);  // keys are dropped: the program cannot be seen
    }
    clear();
    shown_valid_ = false;
}

std::optional<int> TerminalConsole::next_key(const VideoMemory& video, Wait wait) {
    leave_if_signalled();
    // A table printing polls once per row, mostly while nothing is typed. Such a poll asks
    // the input directly, and at most once a millisecond: no one types faster. ncurses is
    // asked now and then all the same, for a resized window.
    if (wait == Wait::Poll && input_drained_ && ++quiet_polls_ % 1024 != 0) {
        const auto now = std::chrono::steady_clock::now();
        const bool asked_lately = now - last_input_check_ < std::chrono::milliseconds(1);
        if (!asked_lately) last_input_check_ = now;
        if (asked_lately || !input_waiting(screen_->in_fd)) {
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
            got = get_key(ch, wait == Wait::Block ? kKeyWaitMs : 0, screen_->in_fd);
        }
        input_drained_ = got == ERR;
        if (got == ERR) {
            if (wait == Wait::Poll) return std::nullopt;
            continue;
        }
        if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
            clear();
            shown_valid_ = false;
            wait_for_room();
            draw(video);
            continue;
        }
        if (got != KEY_CODE_YES && ch == key::Esc) {
            if (auto k = after_escape()) return k;
            continue;
        }
        if (auto k = dos_key_of(got == KEY_CODE_YES, static_cast<int>(ch))) return k;
    }
}

std::optional<int> TerminalConsole::after_escape() {
    // Whatever came with the Esc is already read ahead: a lone Esc has nothing behind it.
    wint_t next = 0;
    const int got = get_key(next, 0, screen_->in_fd);
    if (got == ERR) return key::Esc;
    if (got == KEY_CODE_YES || next == key::Esc) {
        pending_ = {got, static_cast<int>(next)};
        input_drained_ = false;
        return key::Esc;
    }
    if (next == '[' || next == 'O') {
        // A sequence the terminal's description does not name: no key of the program.
        // CSI runs to its final byte; SS3 is one more character.
        for (wint_t c = 0; get_key(c, 0, screen_->in_fd) == OK;)
            if (next == 'O' || (c >= 0x40 && c <= 0x7E)) break;
        return std::nullopt;
    }
    return dos_alt_key_of(static_cast<int>(next));  // Alt with a key
}

int TerminalConsole::read_key(const VideoMemory& video) { return *next_key(video, Wait::Block); }

std::optional<int> TerminalConsole::poll_key(const VideoMemory& video) { return next_key(video, Wait::Poll); }

void TerminalConsole::show(const VideoMemory& video) {
    leave_if_signalled();
    wait_for_room();
    draw(video);
}

void TerminalConsole::beep() { ::beep(); }

int TerminalConsole::video_mode() const { return colours_ ? kColourTextMode : kMonoTextMode; }

Date TerminalConsole::today() const { return system_date(); }
