#pragma once
// What every screen needs of the run: the console, the text screen shown on it, the colour
// pairs and the hint line texts. The run's whole state (Program) builds on it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "screen/text_screen.h"

namespace ui {

struct Colours {
    ColourPair TextColour;
    ColourPair BarColour;
    ColourPair TitleColour;
    ColourPair WindowFrameColour;
    ColourPair WindowTextColour;
    ColourPair PanelColour;
    ColourPair HintColour;
};

// Where the field editors run: in the net pay form an input error only beeps, elsewhere it
// also shows its message and waits for a key.
enum class FormContext { Other, NetPayForm };

struct Display {
    explicit Display(Console& c) : console(c) {}

    Console& console;
    TextScreen screen;

    int colour_scheme = 0;  // 0 before the first menu, 1 monochrome, 2 colour
    Colours colours;        // all 0 on 0 before the first menu
    FormContext form_context = FormContext::Other;

    // Hint line texts.
    std::string esc_hint;    // 77 characters
    std::string wk_hint;     // 77 characters
    std::string blank_hint;  // 76 blanks

    // Keyboard and speaker, with the screen shown first.
    int read_key() { return console.read_key(screen.video()); }
    std::optional<int> poll_key() { return console.poll_key(screen.video()); }
    void beep() { console.beep(); }
    void show() { console.show(screen.video()); }

    // Shortcuts for writing at a place in a colour pair.
    void at(int row, int col, ColourPair c, std::string_view utf8) { screen.print_at(row, col, c, utf8); }
};

}  // namespace ui
