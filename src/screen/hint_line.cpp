/*
 * Writes the messages of the hint line and waits there for keys. The ShowHint variants meet in
 * write_hint, UTF-8 texts after conversion to CP437. PromptKey supplies the key wait, and
 * AbortOrGoOn combines both into a dialogue.
 */
#include "screen/hint_line.h"

#include <string>

#include "cp437/cp437.h"
#include "platform/keys.h"
#include "screen/display.h"

namespace ui {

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

// Sets the colour back to TextColour, so that whatever the caller prints next does not come out in
// HintColour.
void write_hint(TextScreen& s, const Colours& c, std::string_view bytes, int column) {
    s.colour(c.HintColour);
    s.locate(hint::kRow, column);
    s.print_cp437(bytes);
    s.colour(c.TextColour);
}

}  // namespace

void ShowHint(TextScreen& s, const Colours& c, std::string_view utf8, int column) {
    write_hint(s, c, cp437::from_utf8(utf8), column);
}

void ShowHint(Display& d, std::string_view utf8, int column) { ShowHint(d.screen, d.colours, utf8, column); }

void ShowHintCp437(TextScreen& s, const Colours& c, std::string_view bytes) { write_hint(s, c, bytes, hint::kColumn); }

void ClearHint(TextScreen& s, const Colours& c, int column) {
    // From column 3 the 76 blanks reach column 78, the prompt's default place.
    s.print_at(hint::kRow, column, c.TextColour, std::string(76, ' '));
}

void ClearHint(Display& d, int column) { ClearHint(d.screen, d.colours, column); }

// Unwanted keys are dropped silently, and the cursor is put back before each read. It is still
// visible on return, so a caller that wants it hidden must do that itself, as AbortOrGoOn does.
int PromptKey(Display& d, const std::function<bool(int)>& wanted, int column) {
    for (;;) {
        d.screen.locate(hint::kRow, column, true);
        const int k = d.read_key();
        if (!wanted || wanted(k)) return k;
    }
}

bool AbortOrGoOn(Display& d, const Colours& c) {
    ShowHint(d.screen, c, hint::kAbortOrGoOn);
    const int k = PromptKey(d, [](int k) { return key::is_letter(k, 'A') || key::is_letter(k, 'W'); });
    if (key::is_letter(k, 'A')) return true;
    ShowHint(d.screen, c, hint::kStop);
    d.screen.show_cursor(false);
    return false;
}

}  // namespace ui
