#include "screen/hint_line.h"

#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "screen/display.h"

namespace hint {

const std::string_view kEsc =
    " ESC  ==>  Hauptmenü                                                         ";
const std::string_view kWeiterKorrektur =
    "                 <w> = weiter       oder      <k> = Korrektur                ";
const std::string_view kStop =
    "                            F3 ==> S T O P                                  ";
const std::string_view kAbortOrGoOn =
    "             <A> ==>  Abbruch             <W> ==>  Weiter                   ";

}  // namespace hint

namespace {

void write_hint(TextScreen& s, const Colours& c, std::string_view bytes, int column) {
    s.colour(c.HintColour);
    s.locate(hint::kRow, column);
    s.print_cp437(bytes);
    s.colour(c.TextColour);
}

}  // namespace

void show_hint(TextScreen& s, const Colours& c, std::string_view utf8, int column) {
    write_hint(s, c, cp437::from_utf8(utf8), column);
}

void show_hint(Display& d, std::string_view utf8, int column) { show_hint(d.screen, d.colours, utf8, column); }

void show_hint_cp437(TextScreen& s, const Colours& c, std::string_view bytes) { write_hint(s, c, bytes, hint::kColumn); }

void clear_hint(TextScreen& s, const Colours& c, int column) {
    s.print_at(hint::kRow, column, c.TextColour, std::string(76, ' '));
}

void clear_hint(Display& d, int column) { clear_hint(d.screen, d.colours, column); }

int prompt_key(Display& d, const std::function<bool(int)>& wanted, int column) {
    for (;;) {
        d.screen.locate(hint::kRow, column, true);
        const int k = d.read_key();
        if (!wanted || wanted(k)) return k;
    }
}

bool abort_or_go_on(Display& d, const Colours& c) {
    show_hint(d.screen, c, hint::kAbortOrGoOn);
    const int k = prompt_key(d, [](int k) { return key::is_letter(k, 'A') || key::is_letter(k, 'W'); });
    if (key::is_letter(k, 'A')) return true;
    show_hint(d.screen, c, hint::kStop);
    d.screen.show_cursor(false);
    return false;
}
