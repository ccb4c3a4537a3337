#include "netpay_screens/result_screen.h"

#include <optional>

#include "format/format.h"
#include "payroll/pay_period.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_editor.h"
#include "screen/hint_line.h"

namespace {

const std::string kHeadingField(47, ' ');

std::string result_key_line(const payroll::PayrollCase& c) {
    return c.direction == payroll::Direction::gross_to_net
               ? "ESC = Hauptmenü  <D> = Drucken  <V> = Direktvers.   <──┘ Nächste Berechnung "
               : "ESC ==> Hauptmenü           <D> = Drucken           <──┘ Nächste Berechnung ";
}

// The heading's field on the hint line, the cursor after the heading.
void draw_heading_field(TextScreen& s, const Colours& c, const std::string& heading) {
    s.print_at(21, 3, c.TextColour, "Überschrift: <" + kHeadingField + ">" + std::string(15, ' '));
    s.locate(21, 17);
    s.print_cp437(heading);
}

// ---- Print dialogue ------------------------------------------------------------------

void print_sheet(Program& p) {
    struct ClosePort {
        PrinterPort& port;
        ~ClosePort() { port.close(); }
    } closing{p.printer};
    p.printer.name_printout("Nettolohn");
    for (const std::string& line : result_sheet(p.pcase, p.master, p.printer_codes, p.print_heading))
        guarded(p, Activity::NetPayPrintout, [&] { p.printer.print_line(line); });
    guarded(p, Activity::NetPayPrintout, [&] { p.printer.finish(); });
}

// Asks for the heading and prints. Returns the next entry when Up leaves the dialogue.
std::optional<Entry> print_dialogue(Program& p) {
    TextScreen& s = p.screen;
    draw_heading_field(s, p.colours, p.print_heading);
    FieldRequest heading;
    heading.row = 21;
    heading.column = 17;
    heading.length = 47;
    heading.blank_template = kHeadingField;
    const FieldResult r = EditTextField(p, heading);
    if (r.outcome == Outcome::UpUnchanged) return Entry::NetPayNextCase;
    if (r.outcome != Outcome::NextUnchanged) p.print_heading = r.text;
    s.locate(21, 17, false);
    s.print_cp437(kHeadingField);
    s.locate(21, 17);
    s.print_cp437(p.print_heading);
    if (r.outcome == Outcome::UpChanged) return Entry::NetPayNextCase;

    show_hint(p, std::string(33, ' ') + "Drucken..." + std::string(33, ' '));
    print_sheet(p);
    return std::nullopt;
}

bool is_result_key(const Program& p, int k) {
    return k == key::Enter || k == key::Esc || key::is_letter(k, 'D') ||
           (key::is_letter(k, 'V') && p.pcase.direction == payroll::Direction::gross_to_net);
}

}  // namespace

void draw_figures(TextScreen& s, const FigureLayout& layout, const Figures& figures, ColourPair c) {
    s.colour(c);
    s.show_cursor(false);
    for (const PlacedText& t : figure_column(layout, figures, format::screen_amount)) {
        s.locate(t.row, t.col);
        s.print(t.text);
    }
}

void draw_result(TextScreen& s, const Colours& colours, const payroll::PayrollCase& c, double gross) {
    draw_figures(s, result_layout(), figures_of(c, gross, c.payout), colours.TitleColour);
}

Entry result_key_dialogue(Program& p) {
    for (;;) {
        show_hint(p, result_key_line(p.pcase));
        const int k = prompt_key(p, [&](int k) { return is_result_key(p, k); });
        if (k == key::Enter) return Entry::NetPayNextCase;
        if (k == key::Esc) return Entry::MainMenuEntry;
        if (key::is_letter(k, 'V')) return Entry::PensionComparison;
        if (auto next = print_dialogue(p)) return *next;
    }
}
