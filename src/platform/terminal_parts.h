#pragma once
// What the files of the terminal backend share among themselves; nothing outside the
// backend uses it. Each file holds one concern: the way out on a signal
// (terminal_signals.cpp), the character set (terminal_locale.cpp), colours
// (terminal_colours.cpp), drawing (terminal_draw.cpp), the window size
// (terminal_resize.cpp), the keys (terminal_keys.cpp), and the console that ties them
// together (terminal_console.cpp).
#include <curses.h>

#include <string>

#include "platform/terminal_console.h"

struct TerminalConsole::ScreenHandle {
    SCREEN* screen = nullptr;
    int in_fd = -1;
    int out_fd = -1;
    int cursor = -1;  // what curs_set last got
};

namespace terminal {

// How long one key wait lasts before it looks for signals and a lost terminal again.
constexpr int kKeyWaitMs = 100;

// A terminfo string that is there (neither absent nor cancelled).
inline bool has_string(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s; }

// ---- The way out on a signal (terminal_signals.cpp) ----
// Whether a console holds the terminal now.
bool in_use();
// Installs the handlers and remembers the terminal and its modes, for a reset from the
// signal path. Before ncurses starts, so that it keeps ours instead of installing its own.
void watch(int tty_fd);
// The console that `restore` is called on when a signal ends the program.
void set_active(TerminalConsole* console);
// Removes the handlers; the terminal is no longer held.
void unwatch();
// The terminal the program runs on (-1: none).
int tty_fd();
// The bytes endwin would send, prepared while it is still safe to ask terminfo.
void prepare_reset_sequence();
// Ends the program, the terminal given back, when a signal came.
void leave_if_signalled();
// One key from ncurses, or ERR when none came within the timeout. Leaves the program on a
// signal, and on a lost terminal as a hang-up would: nobody can answer any more.
int get_key(wint_t& ch, int timeout_ms, int in_fd);
// Bytes, or a hang-up or error, waiting on the input: the full read looks at them.
bool input_waiting(int fd);

// ---- Character set (terminal_locale.cpp) ----
// Box drawing and umlauts need a UTF-8 character set; the rest of the locale stays "C".
void choose_locale();
// UTF-8 text as the wide characters the terminal shows for it (through code page 437).
std::wstring wide(const std::string& utf8);

// ---- Keys (terminal_keys.cpp) ----
// Teaches ncurses the keypad's application-mode sequences.
void define_keypad_keys();

}  // namespace terminal
