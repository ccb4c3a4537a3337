/*
 * Draws a case's figures and runs the key loop below them: next case, main menu, pension
 * comparison or printing. A choice that leaves the screen is returned as a ui::Entry, while a
 * finished printout returns nothing and the loop shows the key line again. The case, the printer
 * and the heading are shared through program::Program, so a heading typed once is offered again
 * for the next printout.
 */
#include "netpay_screens/result_screen.h"

#include <optional>

#include "format/format.h"
#include "payroll/pay_period.h"
#include "cp437/cp437.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_editor.h"
#include "screen/hint_line.h"

namespace netpay_screens {

namespace {

const std::string kHeadingField(47, ' ');

std::string result_key_line(const payroll::PayrollCase& c) {
    return c.direction == payroll::Direction::gross_to_net
               ? "ESC = Hauptmenü  <D> = Drucken  <V> = Direktvers.   <──┘ Nächste Berechnung "
               : "ESC ==> Hauptmenü           <D> = Drucken           <──┘ Nächste Berechnung ";
}

// The heading's field on the hint line, the cursor after the heading.
void draw_heading_field(ui::TextScreen& s, const ui::Colours& c, const std::string& heading) {
    // The label's 14 characters start in column 3, so the field starts in column 17, the column
    // print_dialogue gives the editor. Its 47 blanks end in column 63, the bracket stands in 64,
    // and 15 more blanks wipe the line up to column 79.
    s.print_at(21, 3, c.TextColour, "Überschrift: <" + kHeadingField + ">" + std::string(15, ' '));
    s.locate(21, 17);
    s.print_cp437(heading);
}

// ---- Print dialogue ------------------------------------------------------------------

void print_sheet(program::Program& p) {
    // The destructor closes the port also when an exception ends the printing halfway.
    struct ClosePort {
        PrinterPort& port;
        ~ClosePort() { port.close(); }
    } closing{p.printer};
    p.printer.name_printout("Nettolohn");
    for (const std::string& line : netpay::result_sheet(p.pcase, p.master, p.printer_codes, p.print_heading))
        guarded(p, ui::Activity::NetPayPrintout, [&] { p.printer.print_line(line); });
    guarded(p, ui::Activity::NetPayPrintout, [&] { p.printer.finish(); });
}

// Asks for the heading and prints. Returns the next entry when Up leaves the dialogue.
std::optional<ui::Entry> print_dialogue(program::Program& p) {
    ui::TextScreen& s = p.screen;
    draw_heading_field(s, p.colours, p.print_heading);
    ui::FieldRequest heading;
    heading.row = 21;
    heading.column = 17;
    heading.length = 47;
    heading.blank_template = kHeadingField;
    const ui::FieldResult r = EditTextField(p, heading);
    if (r.outcome == ui::Outcome::UpUnchanged) return ui::Entry::NetPayNextCase;
    // The edited text is stored before UpChanged is tested, so leaving upwards keeps the new
    // heading but prints nothing.
    if (r.outcome != ui::Outcome::NextUnchanged) p.print_heading = r.text;
    // Blanks go first, or a shorter heading would leave the tail of the longer one standing.
    s.locate(21, 17, false);
    s.print_cp437(kHeadingField);
    s.locate(21, 17);
    s.print_cp437(p.print_heading);
    if (r.outcome == ui::Outcome::UpChanged) return ui::Entry::NetPayNextCase;

    ShowHint(p, std::string(33, ' ') + "Drucken..." + std::string(33, ' '));
    print_sheet(p);
    return std::nullopt;
}

// V must be admitted under the same condition as in result_key_line, or the line would offer a key
// that does nothing.
bool is_result_key(const program::Program& p, int k) {
    return k == key::Enter || k == key::Esc || key::is_letter(k, 'D') ||
           (key::is_letter(k, 'V') && p.pcase.direction == payroll::Direction::gross_to_net);
}

}  // namespace

void draw_figures(ui::TextScreen& s, const netpay::FigureLayout& layout, const netpay::Figures& figures, ui::ColourPair c) {
    s.colour(c);
    s.show_cursor(false);
    for (const netpay::PlacedText& t : netpay::figure_column(layout, figures, format::screen_amount)) {
        s.locate(t.row, t.col);
        s.print(t.text);
    }
}

void draw_result(ui::TextScreen& s, const ui::Colours& colours, const payroll::PayrollCase& c, double gross) {
    draw_figures(s, netpay::result_layout(), netpay::figures_of(c, gross, c.payout), colours.TitleColour);
}

ui::Entry result_key_dialogue(program::Program& p) {
    for (;;) {
        ShowHint(p, result_key_line(p.pcase));
        const int k = PromptKey(p, [&](int k) { return is_result_key(p, k); });
        if (k == key::Enter) return ui::Entry::NetPayNextCase;
        if (k == key::Esc) return ui::Entry::MainMenuEntry;
        if (key::is_letter(k, 'V')) return ui::Entry::PensionComparison;
        // Of the keys is_result_key admits only D is left here; a key added there needs its own
        // branch above, or it would print.
        if (auto next = print_dialogue(p)) return *next;
    }
}

}  // namespace netpay_screens
