#pragma once
// The platform under the program: keyboard, speaker, display, clock. Two backends: the
// terminal (ncurses) for users and the headless one for tests.
#include <optional>

#include "platform/video.h"

struct Date {
    int day = 1, month = 1, year = 1995;
};

class Console {
public:
    virtual ~Console() = default;
    // Shows the video memory and waits for one key (DOS key code, see keys.h).
    virtual int read_key(const VideoMemory& video) = 0;
    // Shows the video memory and returns a key if one is waiting, without blocking.
    virtual std::optional<int> poll_key(const VideoMemory& video) = 0;
    // Brings the display up to date without reading the keyboard.
    virtual void show(const VideoMemory& video) = 0;
    virtual void beep() = 0;
    // The BIOS video mode stand-in: 3 on a colour display, 7 on a monochrome one.
    virtual int video_mode() const = 0;
    virtual Date today() const = 0;
};

Date system_date();

// Work left to do when a signal ends the program: the terminal backend runs the hook at a
// safe point between two steps (not in the signal handler), after giving the terminal
// back. One hook; nullptr removes it.
void set_signal_exit_hook(void (*hook)());
