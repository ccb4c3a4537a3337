/*
 * Runs a field editor and carries its result into the caller's variable and back onto the screen.
 * For numbers it loops until the field's rule accepts the value or the user leaves an untouched
 * field; text is taken without a check.
 */
#include "screen/field_engine.h"

#include "format/format.h"
#include "screen/display.h"

namespace ui {

namespace {

void blank(Display& d, const FieldRequest& f) {
    d.at(f.row, f.column, d.colours.TextColour, f.blank_template);
}

Move way_out(Outcome o) { return o == Outcome::UpChanged || o == Outcome::UpUnchanged ? Move::Back : Move::Next; }

}  // namespace

Move InputNumberField(Display& d, const NumberField& f, double& value, const FieldRule& rule) {
    for (;;) {
        d.screen.colour(d.colours.TextColour);
        const FieldResult r = EditNumberField(d, f.request);
        if (r.outcome == Outcome::UpUnchanged) return Move::Back;
        const bool untouched = r.outcome == Outcome::NextUnchanged;
        if (untouched && !f.rechecks_untouched) return Move::Next;
        double v = untouched ? value : r.number;
        // Matters for the next round: if 5 was stored and 99 is refused, Enter on the untouched
        // field checks 99 again, or 5 when keeps_refused is false.
        if (f.keeps_refused) value = v;
        if (rule.accepts && !rule.accepts(v)) {
            d.beep();
            blank(d, f.request);
            continue;
        }
        value = rule.adjust ? rule.adjust(v, r) : v;
        // The mask may start elsewhere or be shorter than what was typed, so the typed cells are
        // blanked first.
        blank(d, f.request);
        d.at(f.request.row, f.show_column, d.colours.TextColour, format::screen_mask(value, f.int_chars, f.decimals));
        const Move move = way_out(r.outcome);
        if (rule.kept) rule.kept(move);
        return move;
    }
}

Move InputTextField(Display& d, const FieldRequest& f, int show_column, std::string& value) {
    d.screen.colour(d.colours.TextColour);
    const FieldResult r = EditTextField(d, f);
    if (r.outcome == Outcome::NextUnchanged) return Move::Next;
    if (r.outcome != Outcome::UpUnchanged) {
        value = r.text;
        blank(d, f);
        d.screen.locate(f.row, show_column);
        // The value is already CP437; print would convert it a second time.
        d.screen.print_cp437(value);
    }
    return way_out(r.outcome);
}

}  // namespace ui
