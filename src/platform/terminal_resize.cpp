// The window's size: smaller than 80 x 25 shows a German message and waits for a resize.
#include <string>
#include <vector>

#include "platform/terminal_parts.h"

namespace {

// Breaks a text into lines of at most `width` characters at blanks.
std::vector<std::wstring> wrap(const std::wstring& text, int width) {
    // Greedy: a word joins the line while line, blank and word fit. At width 4, "ab cdef" counts 2
    // + 1 + 4 = 7, so "ab" is pushed and "cdef" starts the next line.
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
        // A word wider than the window is cut: at width 4, ten letters give 4 + 4, and the last 2
        // stay in `line` for the next word. `width` must be at least 1, or this loop would not
        // end.
        while (static_cast<int>(line.size()) > width) {
            lines.push_back(line.substr(0, width));
            line.erase(0, width);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

bool TerminalConsole::big_enough() const { return LINES >= kRows && COLS >= kCols; }

void TerminalConsole::draw_too_small() {
    erase();
    const std::wstring text =
        terminal::wide("Das Fenster ist zu klein: BRIXO 95 braucht mindestens 80 x 25 Zeichen. Jetzt sind es " +
                       std::to_string(COLS) + " x " + std::to_string(LINES) +
                       ". Bitte vergrößern Sie das Fenster.");
    int row = 0;
    for (const std::wstring& line : wrap(text, COLS > 0 ? COLS : 1)) {
        if (row >= LINES) break;
        mvaddwstr(row++, 0, line.c_str());
    }
    // wait_for_room comes by here on each pass, so curs_set is called only on a change.
    if (screen_->cursor != 0) {
        curs_set(0);
        screen_->cursor = 0;
    }
    refresh();
}

void TerminalConsole::wait_for_room() {
    if (big_enough()) return;
    // get_key waits at most kKeyWaitMs (100 ms), so the size is checked and the message redrawn
    // without a key; it also ends the program on a signal.
    while (!big_enough()) {
        draw_too_small();
        wint_t ch;
        terminal::get_key(ch, terminal::kKeyWaitMs, screen_->in_fd);  // keys are dropped: the program cannot be seen
    }
    clear();
    shown_valid_ = false;
}

void TerminalConsole::resized(const VideoMemory& video) {
    // wait_for_room returns without clearing when the window is big enough, so both steps are done
    // here first.
    clear();
    shown_valid_ = false;
    wait_for_room();
    draw(video);
}
