#pragma once
// The user's backend: the video memory shown on a real terminal through ncursesw, the
// terminal's keys delivered as DOS keys.
#include <cstdio>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "platform/console.h"

class TerminalConsole : public Console {
public:
    // Takes over the controlling terminal (stdin/stdout). When there is none, or the
    // terminal type is unknown, prints a German message to stderr and ends with status 1:
    // the program cannot run without a screen.
    TerminalConsole();
    // Takes over the terminal on the given streams; throws std::runtime_error when it
    // cannot. `term` names the terminal type (nullptr: $TERM).
    TerminalConsole(std::FILE* in, std::FILE* out, const char* term);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    int read_key(const VideoMemory& video) override;
    std::optional<int> poll_key(const VideoMemory& video) override;
    void show(const VideoMemory& video) override;
    void beep() override;
    int video_mode() const override;
    Date today() const override;

    // Gives the terminal back as it was found (normal screen, cursor, modes). Safe to call
    // more than once; the destructor calls it too.
    void restore();

private:
    enum class Wait { Block, Poll };
    // Shows the video memory (waiting while the window is too small) and reads one key.
    std::optional<int> next_key(const VideoMemory& video, Wait wait);
    // After an Esc from the terminal: Esc itself, an Alt key, or nothing (the rest of a
    // sequence no key of the program sends).
    std::optional<int> after_escape();
    // Waits, with the message on screen, until the window is at least 80 x 25.
    void wait_for_room();
    bool big_enough() const;
    void draw_too_small();
    // After a resize: the whole screen again, once the window is large enough.
    void resized(const VideoMemory& video);
    void draw(const VideoMemory& video);
    // How a PC attribute byte shows on this terminal: curses attributes and colour pair.
    struct Look {
        unsigned long attrs;
        short pair;
    };
    Look look_of(unsigned char attr);
    short pair_for(int fg, int bg);

    struct ScreenHandle;
    ScreenHandle* screen_ = nullptr;
    bool active_ = false;
    bool colours_ = false;
    bool sixteen_colours_ = false;
    VideoMemory shown_;
    bool shown_valid_ = false;  // false: the next draw sends every cell
    bool input_drained_ = false;  // ncurses holds no bytes read ahead: the last read found none
    std::optional<std::pair<int, int>> pending_;  // a key read behind an Esc (get_wch's result, key)
    unsigned quiet_polls_ = 0;
    std::chrono::steady_clock::time_point last_input_check_{};
    std::map<std::pair<int, int>, short> pairs_;
    short next_pair_ = 1;
};

// A terminal key as ncurses' get_wch reports it (`is_code`: a KEY_* code, else a
// character) -> the DOS key, or nullopt for keys DOS has no code for.
std::optional<int> dos_key_of(bool is_code, int value);
// The character typed with Alt -> DOS's extended key for it (letters, digits, "-", "="),
// or nullopt.
std::optional<int> dos_alt_key_of(int value);
