/*
 * Compares a case with and without a direct insurance contribution in the left half of the net pay
 * screen. Each round asks for the contribution and its liability, calculates the case anew, draws
 * the figures and then waits for a key, which may open a window with the savings. The two entries
 * live in the program's state and so come up again in the next round. Because a round overwrites
 * the case's results, the figures without insurance are set aside before the first one.
 */
#include "netpay_screens/pension_comparison.h"

#include "format/format.h"
#include "netpay_screens/result_screen.h"
#include "netpay/pension_note.h"
#include "netpay/text.h"
#include "payroll/form_case.h"
#include "payroll/payroll.h"
#include "platform/atomic_file.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace netpay_screens {

namespace {

// draw_pension_panel prints exactly eight lines from here, on rows 4 to 11. Starting at column 3 a
// line has 36 cells before the form's divider in column 39.
const char* const kExplanation[] = {
    "Nachfolgend wird der Nettolohn bzw.", "die Auszahlung unter  berücksichti-",
    "gung einer betrieblichen Direktver-", "sicherung  ermittelt.  Bitte  geben",
    "Sie  den  Versicherungsbeitrag  ein", "und machen Sie die Angabe,ob dieser",
    "der Sozialversicherungspflicht  un-", "terliegt oder nicht.",
};

// The two inputs of the panel.
struct PanelField {
    int row;
    const brixo95::PensionInput& input;
    // A member of Program and not of the case, unlike the fields of the main form.
    double program::Program::*value;
    int int_chars, decimals;  // shown as "#######.##" or "#"
    const char* label;
    const char* help;
};
// The order counts: accepted() takes index 0 for the contribution, and draw_pension_panel lists
// its values in the same order.
const PanelField kInputs[] = {
    {14, brixo95::kDirectInsuranceContribution, &program::Program::direct_insurance_contribution, 7, 2, "Versich.beitrag... <           >",
     "Versicherungsbeitrag (bis 250 DM/Monat bzw. 3000 DM/Jahr, max. 4200 DM/Jahr)"},
    {15, brixo95::kDirectInsuranceLiable, &program::Program::direct_insurance_liable, 1, 0, "Soz.vers.pflicht.. <  >",
     "0 keine Sozialversicherungspflicht           1 sozialversicherungspflichtig "},
};

// The surcharge's label is deliberately three dots longer than the others, as it always was
// on this panel: the amount written after it covers the last two.
const netpay::FigureLayout kPanelLayout{
    3, 5, 28,
    {"Bruttoarbeitslohn.......", "- Lohnsteuer............", "- Solidaritätszuschlag.....",
     "- Kirchensteuer.........", "- Krankenversicherung...", "- Rentenversicherung....",
     "- Arbeitsl.versich......", "- Pflegeversicherung....", "- Arbeitskammer.........",
     "+ Abzug/Zuzahlung......."}};

std::string shown_input(const PanelField& f, double v) { return format::screen_mask(v, f.int_chars, f.decimals); }

// The 250/3000 DM of the hint are advice only.
bool accepted(std::size_t field, double v, double gross_wage) {
    // The contribution's limit depends on the gross wage, so it has a check of its own; the other
    // field needs only its input's rule.
    return field == 0 ? brixo95::contribution_accepted(v, gross_wage) : kInputs[field].input.accepted(v);
}

// One input field; returns the field to edit next (2: the panel is complete).
std::size_t edit_input(program::Program& p, std::size_t field, double gross_wage) {
    const PanelField& f = kInputs[field];
    ShowHint(p, f.help);
    const int width = f.input.entry.width;
    const ui::NumberField input{{f.row, 23, width, std::string(static_cast<std::size_t>(width), ' '), f.input.entry.integer_places},
                            24, f.int_chars, f.decimals};
    const ui::FieldRule rule{.accepts = [&](double v) { return accepted(field, v, gross_wage); }};
    // Going back leads to the first field from either one, so the first field leads to itself.
    // Going on from the second gives 2, which ends the loop in input_panel.
    return InputNumberField(p, input, p.*f.value, rule) == ui::Move::Back ? 0 : field + 1;
}

void input_panel(program::Program& p, double gross_wage) {
    draw_pension_panel(p.screen, p.colours, p.direct_insurance_contribution, p.direct_insurance_liable);
    for (std::size_t field = 0; field < 2;) field = edit_input(p, field, gross_wage);
}

// The case with the contribution taken out of the wages, shown in the left half; the
// case's result fields keep these figures, its wages stay.
void comparison_run(program::Program& p) {
    payroll::PayrollCase& c = p.pcase;
    // Works from the case's own wages, which earlier rounds have left alone, so contributions
    // tried one after another do not add up.
    const brixo95::DirectInsurance d = brixo95::compare_direct_insurance(
        brixo95::inputs_of(c), p.master, p.direct_insurance_contribution, p.direct_insurance_liable != 0);
    brixo95::take_result(c, d.with);
    // The reduced gross wage is passed on separately because the case still holds the full one.
    draw_pension_comparison(p.screen, p.colours, c, d.with.gross_wage);
}

// ---- Savings window ------------------------------------------------------------------

constexpr int kTop = 5, kLeft = 5, kRows = 15, kCols = 69;  // what the window covers, kept for its closing

// The strokes lie on rows 5 to 19 and columns 6 to 72, inside the saved region of columns 5 to 73.
// A wider window needs a larger region, or its edge would stay on the screen after closing.
const ui::Stroke kWindowFrame[] = {
    {5, 5, 6, netpay::repeat("▄", 67)}, {6, 19, 6, std::string(67, ' ')}, {6, 19, 6, "▌"}, {6, 19, 72, "▐"},
    {19, 19, 6, netpay::repeat("▀", 67)},
};

enum Figure { Without, With, Advantage, PayoutWithout, PayoutWith, Flat, Cost, None };

struct WindowText {
    int row, col;
    const char* text;
    Figure figure;  // its amount at column 60
};
// Amounts start at column 60, under rules that begin at 59. The signs at the end of some texts
// show how the amounts are reckoned together. Row 6 is marked None because its amount stands in
// another column and is printed separately.
const WindowText kWindow[] = {
    {6, 8, "Direktversicherungsbeitrag = ", None},
    {7, 8, "Lohn-/Kirchensteuer° ohne Direktversicherung....:   ", Without},
    {8, 8, "Lohn-/Kirchensteuer° mit  Direktversicherung....:  -", With},
    {9, 59, "────────────", None},
    {10, 41, "STEUERVORTEIL", Advantage},
    {11, 59, "============", None},
    {13, 8, "Auszahlung ohne Direktversicherung..............:   ", PayoutWithout},
    {14, 8, "Auszahlung  mit Direktversicherung..............:  -", PayoutWith},
    {15, 8, "zuzüglich pauschale Lohn- u. Kirchensteuer°.....:  +", Flat},
    {16, 59, "────────────", None},
    {17, 38, "EFFEKTIVER AUFWAND", Cost},
    {18, 59, "============", None},
    {18, 8, netpay::kTaxesIncludeSurcharge, None},
};

double figure_of(const payroll::Savings& s, Figure f) {
    switch (f) {
        case Without: return s.taxes_without;
        case With: return s.taxes_with;
        case Advantage: return s.tax_advantage;
        case PayoutWithout: return s.payout_without;
        case PayoutWith: return s.payout_with;
        case Flat: return s.flat_taxes;
        case Cost: return s.effective_cost();
        case None: break;
    }
    // Reached for None, whose rows draw_savings_window prints without an amount.
    return 0;
}

void save_direkt_dat(program::Program& p, const payroll::Savings& sv) {
    const std::string bytes = netpay::direkt_dat(sv);
    // The error is raised inside the guarded call so that it reaches the error handler together
    // with the place it came from.
    guarded(p, ui::Activity::Other, [&] {
        if (const int code = atomic_file::replace(p.folder / "Direkt.dat", bytes))
            raise_error(code, place::SaveDirektDat);
    });
}

void savings_window(program::Program& p, const payroll::Savings& sv) {
    std::string chars, attrs;
    // Must come before the drawing: characters and attributes are kept apart, and both are needed
    // to bring back the figures beneath.
    SaveScreenRegion(p.screen, kTop, kLeft, kRows, kCols, chars, attrs);
    draw_savings_window(p.screen, p.colours, sv);
    ShowHint(p, "<S>  Werte in ASCII-Datei speichern                       <──┘   weiter     ");
    for (;;) {
        // Only S keeps the window open, so the values can be saved again; another key closes it.
        if (!key::is_letter(PromptKey(p), 'S')) break;
        save_direkt_dat(p, sv);
        ShowHint(p, "   ----- Daten wurden gespeichert ----         ");
    }
    // The hint line is not part of the saved region; comparison_keys writes its own again on its
    // next pass.
    RestoreScreenRegion(p.screen, kTop, kLeft, kRows, kCols, chars, attrs);
}

// The comparison's keys: true for another comparison, false when left with Esc.
bool comparison_keys(program::Program& p, const payroll::PensionBaseline& b) {
    for (;;) {
        ShowHint(p, "ESC = Nettolohnberechnung <E> = Ersparnis anzeigen  <──┘ Nächste Berechnung ");
        // Other keys are not accepted, so after the two tests below only E is left.
        const int k = PromptKey(p, [](int k) { return k == key::Enter || k == key::Esc || key::is_letter(k, 'E'); });
        if (k == key::Enter) return true;
        if (k == key::Esc) return false;
        // Sets the figures put aside at the start against the results the latest round left in the
        // case, so it has to follow comparison_run.
        savings_window(p, payroll::savings_of(b, p.pcase, p.master, p.direct_insurance_contribution));
    }
}

}  // namespace

void draw_pension_panel(ui::TextScreen& s, const ui::Colours& c, double contribution, double liable) {
    const ui::ColourPair text = c.TextColour;
    s.colour(text);
    ClearLeftPanel(s);
    for (int k = 0; k < 8; ++k) s.print_at(4 + k, 3, text, kExplanation[k]);
    const double values[] = {contribution, liable};  // in the order of kInputs
    for (std::size_t k = 0; k < 2; ++k) {
        s.print_at(kInputs[k].row, 3, text, kInputs[k].label);
        s.print_at(kInputs[k].row, 24, text, shown_input(kInputs[k], values[k]));
    }
}

void draw_pension_comparison(ui::TextScreen& s, const ui::Colours& c, const payroll::PayrollCase& with, double gross_with) {
    s.colour(c.TextColour);
    ClearLeftPanel(s);
    // The payout is worked out here by adding the signed amount: a net wage of 3000 with a
    // deduction of -200 gives 2800.
    draw_figures(s, kPanelLayout, netpay::figures_of(with, gross_with, with.net_wage + with.deduction_or_addition), c.PanelColour);
    s.colour(c.TextColour);
}

void draw_savings_window(ui::TextScreen& s, const ui::Colours& c, const payroll::Savings& sv) {
    s.show_cursor(false);
    // The frame's strokes also blank the inside of the window, so the texts can only follow them.
    DrawStrokes(s, c.WindowFrameColour, kWindowFrame);
    const ui::ColourPair text = c.WindowTextColour;
    for (const WindowText& t : kWindow) {
        s.print_at(t.row, t.col, text, t.text);
        if (t.figure != None) s.print_at(t.row, 60, text, format::screen_amount(figure_of(sv, t.figure)));
    }
    // The label starts at column 8 and is 29 characters long, so the contribution follows directly
    // at column 37.
    s.print_at(6, 37, text, format::screen_mask(sv.contribution, 4, 2));
    s.colour(c.TextColour);
}

ui::Entry run_pension_comparison(program::Program& p) {
    // Taken once, before the first round changes the case's results; every later round is compared
    // with these same figures.
    const payroll::PensionBaseline b = payroll::baseline_of(p.pcase);
    do {
        // The contribution is checked against the gross wage set aside at the start, the same in
        // every round.
        input_panel(p, b.gross_wage);
        comparison_run(p);
    } while (comparison_keys(p, b));
    p.screen.colour(p.colours.TextColour);
    ClearLeftPanel(p.screen);
    // Has the form's labels and values drawn again over the half just cleared, with editing from
    // the first field.
    return ui::Entry::NetPayRedraw;
}

}  // namespace netpay_screens
