// The 16 PC text colours on the terminal's colours: bright ones where the terminal has
// 16, bold for bright foregrounds where it has 8, and reverse video where it has none.
#include "platform/terminal_parts.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in curses numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int brightness(int pc_colour) {
    int b = (pc_colour & 8) ? 8 : 0;
    for (int bit = 1; bit < 8; bit <<= 1) b += (pc_colour & bit) != 0;
    return b;
}

}  // namespace

short TerminalConsole::pair_for(int fg, int bg) {
    const auto key = std::make_pair(fg, bg);
    if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's own colours
    const short pair = next_pair_++;
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    pairs_.emplace(key, pair);
    return pair;
}

TerminalConsole::Look TerminalConsole::look_of(unsigned char attr) {
    const int fg = attr & 0x0F;
    const int bg = attr >> 4;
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
    return {static_cast<unsigned long>(attrs), pair};
}
