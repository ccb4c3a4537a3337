/*
 * Runs the payroll case again with an insurance contribution taken off its wages and sets the
 * outcome against figures saved beforehand. run_pension_comparison takes the baseline once, then
 * repeats input, calculation and key handling until Esc. The rounds share p.pcase: comparison_run
 * puts the wages back after drawing but leaves the new taxes and net wage there, since savings_of
 * reads them when the savings window opens. The two inputs live in Program, so each round starts
 * from the last entries.
 */
#include "netpay/pension_comparison.h"

#include <cmath>

#include "format/format.h"
#include "netpay/result_screen.h"
#include "netpay/text.h"
#include "payroll/payroll.h"
#include "platform/atomic_file.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_editor.h"
#include "screen/toolkit.h"

namespace {

const char* const kExplanation[] = {
    "Nachfolgend wird der Nettolohn bzw.", "die Auszahlung unter  berücksichti-",
    "gung einer betrieblichen Direktver-", "sicherung  ermittelt.  Bitte  geben",
    "Sie  den  Versicherungsbeitrag  ein", "und machen Sie die Angabe,ob dieser",
    "der Sozialversicherungspflicht  un-", "terliegt oder nicht.",
};

// The two inputs of the panel.
struct PanelField {
    // The labels are printed from column 3, which puts their '<' at column 22 and the first cell
    // of the field at 23. The width must equal the blanks between the brackets, 11 and 2 here.
    int row, width, places;
    double Program::*value;
    int shown_places;  // "#######.##" or "#"
    const char* label;
    const char* help;
};
const PanelField kInputs[] = {
    {14, 11, 7, &Program::pension_contribution, 7, "Versich.beitrag... <           >",
     "Versicherungsbeitrag (bis 250 DM/Monat bzw. 3000 DM/Jahr, max. 4200 DM/Jahr)"},
    {15, 2, 1, &Program::pension_liability, 1, "Soz.vers.pflicht.. <  >",
     "0 keine Sozialversicherungspflicht           1 sozialversicherungspflichtig "},
};

// figure_column fixes the rows, so these figures stand level with those of the result in the right
// half; only columns and labels differ.
const FigureLayout kPanelLayout{
    3, 5, 28,
    {"Bruttoarbeitslohn.......", "- Lohnsteuer............", "- Solidaritätszuschlag.....",
     "- Kirchensteuer.........", "- Krankenversicherung...", "- Rentenversicherung....",
     "- Arbeitsl.versich......", "- Pflegeversicherung....", "- Arbeitskammer.........",
     "+ Abzug/Zuzahlung......."}};

std::string shown_input(const PanelField& f, double v) {
    return f.shown_places == 1 ? fmt::screen_mask(v, 1, 0) : fmt::screen_amount(v);
}

void blank_input(Program& p, const PanelField& f) {
    p.at(f.row, 23, p.colours.TextColour, std::string(static_cast<std::size_t>(f.width), ' '));
}

// The 250/3000 DM of the hint are advice only; 4200 holds whatever the pay period.
bool accepted(std::size_t field, double v, double gross_wage) {
    // The wage is a second ceiling, since comparison_run subtracts the contribution from it: at a
    // gross wage of 3000, 3500 is refused although it is below 4200. Zero passes.
    if (field == 0) return v >= 0 && v <= 4200 && v <= gross_wage;
    return v == 0 || v == 1;
}

// One input field; returns the field to edit next (2: the panel is complete).
std::size_t edit_input(Program& p, std::size_t field, double gross_wage) {
    const PanelField& f = kInputs[field];
    show_hint(p, f.help);
    FieldRequest request;
    request.row = f.row;
    request.column = 23;
    request.length = f.width;
    request.blank_template = std::string(static_cast<std::size_t>(f.width), ' ');
    request.integer_places = f.places;
    const FieldResult r = EditNumberField(p, request);
    // Up without a change goes back unchecked; the panel can still be completed only through the
    // check below, as 2 is reached from field 1 alone.
    if (r.outcome == Outcome::UpUnchanged) return 0;
    double& value = p.*f.value;
    // The number is stored before it is checked, so a refused one stays in Program until another
    // replaces it. An unchanged value is checked too: a contribution of 500 kept from an earlier
    // case fails when the gross wage is now 400.
    if (r.outcome != Outcome::NextUnchanged) value = r.number;
    if (!accepted(field, value, gross_wage)) {
        p.beep();
        blank_input(p, f);
        return field;
    }
    // Typing starts at column 23 but the value is shown from 24, so the whole field is blanked
    // first; otherwise typed characters could remain beside it.
    blank_input(p, f);
    p.at(f.row, 24, p.colours.TextColour, shown_input(f, value));
    return r.outcome == Outcome::UpChanged ? 0 : field + 1;
}

void input_panel(Program& p, double gross_wage) {
    const ColourPair text = p.colours.TextColour;
    p.screen.colour(text);
    ClearLeftPanel(p.screen);
    for (int k = 0; k < 8; ++k) p.at(4 + k, 3, text, kExplanation[k]);
    for (const PanelField& f : kInputs) {
        p.at(f.row, 3, text, f.label);
        p.at(f.row, 24, text, shown_input(f, p.*f.value));
    }
    for (std::size_t field = 0; field < 2;) field = edit_input(p, field, gross_wage);
}

// The case with the contribution taken out of the wages, shown in the left half.
void comparison_run(Program& p, const PensionBaseline& b) {
    PayrollCase& c = p.pcase;
    const double contribution = p.pension_contribution;
    c.gross_wage = c.gross_wage - contribution;
    c.taxable_wage = c.taxable_wage - contribution;
    // With a liability of 1 the contribution still counts for social insurance: from wages of 5000
    // and a contribution of 200, the taxable wage becomes 4800 and the insurable wage stays 5000.
    // With 0 both become 4800.
    if (p.pension_liability == 0) c.insurable_wage = c.insurable_wage - contribution;
    c.silent_run = true;
    payroll::start_calculation(c, p.master);

    p.screen.colour(p.colours.TextColour);
    ClearLeftPanel(p.screen);
    // The silent pass stopped before the net wage.
    c.net_wage = payroll::net_wage_of(c);
    // The payout is added up here from the net wage just computed, not read from c.payout. Gross
    // is still the reduced wage, so drawing has to precede the restore below.
    draw_figures(p, kPanelLayout, figures_of(c, c.gross_wage, c.net_wage + c.deduction_or_addition),
                 p.colours.PanelColour);
    p.screen.colour(p.colours.TextColour);
    c.gross_wage = b.gross_wage;
    c.taxable_wage = b.taxable_wage;
    c.insurable_wage = b.insurable_wage;
}

// ---- Savings window ------------------------------------------------------------------

constexpr int kTop = 5, kLeft = 5, kRows = 15, kCols = 69;

enum Figure { Without, With, Advantage, PayoutWithout, PayoutWith, Flat, Cost, None };

struct WindowText {
    int row, col;
    const char* text;
    Figure figure;  // its amount at column 60
};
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
    {18, 8, "°einschl. Solidaritätszuschlag", None},
};

double figure_of(const Savings& s, Figure f) {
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
    return 0;
}

void draw_window(Program& p, const Savings& sv) {
    TextScreen& s = p.screen;
    const ColourPair frame = p.colours.WindowFrameColour;
    s.show_cursor(false);
    p.at(5, 6, frame, repeat("▄", 67));
    // Row 19 is filled here too and then covered by the bottom edge, so that edge has to be drawn
    // after the loop.
    for (int row = 6; row <= 19; ++row) {
        p.at(row, 6, frame, std::string(67, ' '));
        p.at(row, 6, frame, "▌");
        p.at(row, 72, frame, "▐");
    }
    p.at(19, 6, frame, repeat("▀", 67));

    const ColourPair text = p.colours.WindowTextColour;
    for (const WindowText& t : kWindow) {
        p.at(t.row, t.col, text, t.text);
        if (t.figure != None) p.at(t.row, 60, text, fmt::screen_amount(figure_of(sv, t.figure)));
    }
    p.at(6, 37, text, fmt::screen_mask(sv.contribution, 4, 2));
    s.colour(p.colours.TextColour);
}

void save_direkt_dat(Program& p, const Savings& sv) {
    const std::string bytes = direkt_dat(sv);
    guarded(p, Activity::Other, [&] {
        if (const int code = atomic_file::replace(p.folder / "Direkt.dat", bytes))
            raise_error(code, place::SaveDirektDat);
    });
}

void savings_window(Program& p, const Savings& sv) {
    std::string chars, attrs;
    // Covers rows 5 to 19 and columns 5 to 73, the window with one spare column on either side. It
    // must be taken before draw_window, as the comparison underneath is brought back from it and
    // not drawn again.
    SaveScreenRegion(p.screen, kTop, kLeft, kRows, kCols, chars, attrs);
    draw_window(p, sv);
    show_hint(p, "<S>  Werte in ASCII-Datei speichern                       <──┘   weiter     ");
    for (;;) {
        p.screen.locate(21, 78, true);
        const int k = p.read_key();
        if (k != 'S' && k != 's') break;
        save_direkt_dat(p, sv);
        show_hint(p, "   ----- Daten wurden gespeichert ----         ");
    }
    RestoreScreenRegion(p.screen, kTop, kLeft, kRows, kCols, chars, attrs);
}

// The comparison's keys: true for another comparison, false when left with Esc.
bool comparison_keys(Program& p, const PensionBaseline& b) {
    for (;;) {
        show_hint(p, "ESC = Nettolohnberechnung <E> = Ersparnis anzeigen  <──┘ Nächste Berechnung ");
        int k;
        do {
            p.screen.locate(21, 78, true);
            k = p.read_key();
        } while (k != key::Enter && k != key::Esc && k != 'E' && k != 'e');
        if (k == key::Enter) return true;
        if (k == key::Esc) return false;
        savings_window(p, savings_of(b, p.pcase, p.master, p.pension_contribution));
    }
}

}  // namespace

PensionBaseline baseline_of(const PayrollCase& c) {
    return {c.gross_wage, c.taxable_wage, c.insurable_wage, c.wage_tax,
            c.church_tax, c.solidarity_surcharge, c.net_wage, c.deduction_or_addition};
}

FlatTaxes flat_taxes(double contribution, double church_taxable, double flat_church_tax_rate) {
    FlatTaxes t;
    t.wage_tax = 0.15 * contribution;
    // Cuts down to whole pfennigs. The tiny excess in the factor keeps a product that should be an
    // exact pfennig amount from falling just below it in binary: for a contribution of 200 the
    // wage tax is 30, and 100 * 2.250000003 is floored to 225, giving 2.25.
    t.solidarity_surcharge = std::floor(100 * (0.0750000001 * t.wage_tax)) / 100;
    // The rate is a percentage. With 7 and a wage tax of 30 the result is 2.10; a church_taxable
    // of 0 gives no church tax.
    t.church_tax = church_taxable == 0
                       ? 0
                       : std::floor(100 * (flat_church_tax_rate * t.wage_tax * 0.0100000001)) / 100;
    t.total = t.church_tax + t.wage_tax + t.solidarity_surcharge;
    return t;
}

Savings savings_of(const PensionBaseline& b, const PayrollCase& c, const MasterData& m,
                   double contribution) {
    Savings s;
    s.contribution = contribution;
    s.taxes_without = b.church_tax + b.wage_tax + b.solidarity_surcharge;
    s.taxes_with = c.church_tax + c.wage_tax + c.solidarity_surcharge;
    s.tax_advantage = s.taxes_without - s.taxes_with;
    s.payout_without = b.deduction_or_addition + b.net_wage;
    s.payout_with = c.deduction_or_addition + c.net_wage;
    s.flat_taxes = flat_taxes(contribution, c.church_taxable, m.flat_church_tax_rate).total;
    // With payouts of 3000 and 2880 the difference is 120; effective_cost adds the flat taxes, so
    // 34.35 of them make 154.35.
    s.payout_difference = s.payout_without - s.payout_with;
    return s;
}

std::string direkt_dat(const Savings& s) {
    std::string out;
    // The file ends with payout_difference, whereas the window shows effective_cost, the sum of
    // the last two figures here.
    for (double v : {s.contribution, s.taxes_without, s.taxes_with, s.tax_advantage,
                     s.payout_without, s.payout_with, s.flat_taxes, s.payout_difference})
        out += fmt::amount(v) + "\r\n";
    return out;
}

Entry run_pension_comparison(Program& p) {
    // Taken before the loop, since the first run overwrites the taxes and net wage in p.pcase.
    const PensionBaseline b = baseline_of(p.pcase);
    do {
        input_panel(p, b.gross_wage);
        comparison_run(p, b);
    } while (comparison_keys(p, b));
    p.screen.colour(p.colours.TextColour);
    ClearLeftPanel(p.screen);
    return Entry::NetPayRedraw;
}
