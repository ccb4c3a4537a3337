// Nettolohnberechnung: the input form of a case in both directions, and the hand-over to
// the calculation and its result screen.
#include "netpay/net_pay.h"

#include <string_view>

#include "format/format.h"
#include "netpay/pension_comparison.h"
#include "netpay/result_screen.h"
#include "netpay/text.h"
#include "payroll/case_inputs.h"
#include "payroll/payroll.h"
#include "program/program.h"
#include "screen/field_editor.h"
#include "screen/toolkit.h"

namespace {

// The fields in their order downward.
enum Field {
    // The values index kFields, so both must keep the same order. Calculation is one past the last
    // row: it ends the editing loop and has no FormField.
    PayPeriod, PeriodCount, TableKind, Fund, PensionInsured, UnemploymentInsured, CareInsured,
    ChurchTaxable, AgeRelief, TaxClass, Children, Allowance, PensionPayments, Wage, Taxable,
    Insurable, Deduction, Calculation
};

enum class Shown { Digit, Count, Tenths, Amount };  // "#", "##", "##.#", "#######.##"

struct FormField {
    // column and width are the input cells; the stored value is shown one cell further right, see
    // shown_column. places goes to the editor as its integer_places.
    int row, column, width, places;
    Shown shown;
    double PayrollCase::*value;
    const char* label;  // at column 3; the count's label depends on the table
    const char* help;   // nullptr: built when shown
};

const char* const kPeriodHelp =
    "1 Monatstabelle     2 Tagestabelle     3 Wochentabelle     4 Jahrestabelle";
const char* const kNoMatchMessage =
    " Kein Bruttolohn gefunden, der diesen Nettolohn ergibt - bitte Taste drücken";

const FormField kFields[] = {
    {4, 23, 2, 1, Shown::Digit, &PayrollCase::pay_period_table, "Steuertabelle..... <  >",
     kPeriodHelp},
    {4, 35, 3, 2, Shown::Count, &PayrollCase::period_count, nullptr, kPeriodHelp},
    {5, 23, 2, 1, Shown::Digit, &PayrollCase::table_kind, "Tabellenart....... <  >",
     "1 allgemeine Steuertabelle (normal)  2 besondere Steuertabelle (z.B. Beamte)"},
    {6, 23, 2, 1, Shown::Digit, &PayrollCase::fund_choice, "Krankenkasse...... <  >", nullptr},
    {7, 23, 2, 1, Shown::Digit, &PayrollCase::pension_insured, "Rentenversich.pfl. <  >",
     "0  rentenversicherungfrei (z.B. Beamte)      1 rentenversicherungspflichtig"},
    {8, 23, 2, 1, Shown::Digit, &PayrollCase::unemployment_insured, "Arb.l.versich.pfl. <  >",
     "0  arbeitslosenversicherungsfrei      1  arbeitslosenversicherungspflichtig"},
    {9, 23, 2, 1, Shown::Digit, &PayrollCase::care_insured, "Pflegeversich.pfl. <  >",
     "0  pflegeversicherungsfrei                  1  pflegeversicherungspflichtig"},
    {10, 23, 2, 1, Shown::Digit, &PayrollCase::church_taxable, "Kirchensteuerpfl.. <  >",
     "0  keine Kirchensteuer                            1  kirchensteuerpflichtig"},
    {11, 23, 2, 1, Shown::Digit, &PayrollCase::age_relief, "Altersentl.betrag. <  >",
     "0  kein Altersentlastungsbetrag  1  Altersentl.betrag wenn über 64 Jahre alt"},
    {12, 23, 2, 1, Shown::Digit, &PayrollCase::tax_class, "Steuerklasse...... <  >",
     "Steuerklasse lt. Lohnsteuerkarte"},
    {13, 23, 5, 2, Shown::Tenths, &PayrollCase::child_allowances, "Kinderfreibeträge. <     >",
     "Anzahl der Kinderfreibeträge lt. Lohnsteuerkarte"},
    {14, 23, 11, 7, Shown::Amount, &PayrollCase::tax_free_allowance,
     "Freibetrag........ <           >",
     "je nach Tabelle Monats/Tages/Wochen/Jahresfreibetrag lt. Lohnsteuerkarte"},
    {15, 23, 11, 7, Shown::Amount, &PayrollCase::pension_payments,
     "Versorgungsbezüge. <           >",
     "im Bruttolohn enthaltene Versorgungsbezüge (überwiegend nur bei Pensionen)"},
    {16, 23, 11, 7, Shown::Amount, &PayrollCase::gross_wage, "BRUTTOLOHN........ <           >",
     "Gesamter Bruttoarbeitslohn einschl. steuerfreien Bezügen wie. z.B. Fahrgeld"},
    {17, 23, 11, 7, Shown::Amount, &PayrollCase::taxable_wage, "Steuerpflichtig... <           >",
     nullptr},
    {18, 23, 11, 7, Shown::Amount, &PayrollCase::insurable_wage,
     "Sozialvers.pfl.... <           >", nullptr},
    {19, 23, 11, 7, Shown::Amount, &PayrollCase::deduction_or_addition,
     "Abzug/Zuzahlung... <           >",
     "z.B. Vorschuß (mit Minuszeichen) oder Festbetrag bei freiwillig Versicherten"},
};

// Any direction but "0" means net to gross; the net wage is then typed into the gross_wage member.
bool net_to_gross(const Program& p) { return p.pcase.direction != "0"; }
bool has_period_count(const Program& p) {
    // Only tables 2 and 3, days and weeks, are counted; month and year cases skip the field.
    return p.pcase.pay_period_table == 2 || p.pcase.pay_period_table == 3;
}

std::string shown_value(const FormField& f, double v) {
    switch (f.shown) {
        case Shown::Digit: return fmt::screen_mask(v, 1, 0);
        case Shown::Count: return fmt::screen_mask(v, 2, 0);
        case Shown::Tenths: return fmt::screen_mask(v, 2, 1);
        case Shown::Amount: return fmt::screen_amount(v);
    }
    return "";
}

// Input starts at column 35 or 23 and the value one cell later, so a 10-cell amount ends with its
// 11-cell field at column 33.
int shown_column(Field f) { return f == PeriodCount ? 36 : 24; }

void show_value(Program& p, Field f) {
    const FormField& d = kFields[f];
    p.at(d.row, shown_column(f), p.colours.TextColour, shown_value(d, p.pcase.*d.value));
}

// Puts the field's blank template over its input cells.
void blank_field(Program& p, Field f) {
    const FormField& d = kFields[f];
    p.at(d.row, d.column, p.colours.TextColour, std::string(static_cast<std::size_t>(d.width), ' '));
}

const char* label_of(const Program& p, Field f) {
    if (f == Wage && net_to_gross(p)) return "NETTOLOHN......... <           >";
    return kFields[f].label;
}

void draw_period_label(Program& p) {
    const double t = p.pcase.pay_period_table;
    // Draws nothing for tables 1 and 4 and wipes nothing either; edit_field clears the cells when
    // the table choice is edited.
    if (t != 2 && t != 3) return;
    p.at(4, 27, p.colours.TextColour, t == 2 ? "  Tage <   >" : "Wochen <   >");
    show_value(p, PeriodCount);
}

// Labels and values from row 4 down.
void draw_fields(Program& p) {
    for (int f = PayPeriod; f < Calculation; ++f) {
        // The count has no label in kFields, and a null label must not reach at();
        // draw_period_label draws it.
        if (f == PeriodCount) continue;
        p.at(kFields[f].row, 3, p.colours.TextColour, label_of(p, Field(f)));
        show_value(p, Field(f));
    }
    draw_period_label(p);
}

void draw_form(Program& p) {
    const ColourPair text = p.colours.TextColour;
    p.screen.colour(text);
    ClearFrameInterior(p.screen);
    p.at(2, 19, p.colours.TitleColour,
         net_to_gross(p) ? "N E T T O       ──>     B R U T T O   '95  "
                         : "N E T T O L O H N B E R E C H N U N G   '95");
    p.at(3, 1, text, "╠" + repeat("═", 78) + "╣");
    // Row 4 is blanked across before the middle line is drawn through it, and the tee in row 3
    // replaces a cell of the divider, so these calls must keep their order.
    p.at(4, 1, text, "║" + std::string(78, ' ') + "║");
    p.at(3, 39, text, "╤");
    for (int row = 4; row <= 19; ++row) p.at(row, 39, text, "│");
    p.at(20, 39, text, "╧");
    p.at(21, 2, text, std::string(76, ' '));
    draw_fields(p);
}

void show_help(Program& p, Field f) {
    std::string help;
    if (f == Fund) {
        // Shorter than the hint line when names are shorter than 9: blank it first.
        p.at(21, 3, p.colours.TextColour, p.blank_hint);
        // The names are CP437 bytes, so this hint is printed by print_cp437 and not by show_hint.
        // The numbers count from 1: names[1] is shown as 2.
        const auto& names = p.master.fund_name;  // CP437
        std::string funds = "1  " + names[0];
        for (std::size_t k = 1; k < names.size(); ++k)
            funds += "    " + std::to_string(k + 1) + "  " + names[k];
        TextScreen& s = p.screen;
        s.colour(p.colours.HintColour);
        s.locate(21, 3);
        s.print_cp437(std::string_view(funds).substr(0, 76));  // long names stop at the hint line's end
        s.colour(p.colours.TextColour);
        return;
    }
    // 58 cells and the 18 characters after them fill the 76 of the hint line. Fields with a null
    // help must be caught before the last else, as Fund, Taxable and Insurable are.
    if (f == Taxable) help = padded("<──┘ = BRUTTOLOHN Übernehmen", 58) + "↓  = Überspringen ";
    else if (f == Insurable)
        help = padded("<──┘ = Steuerpflichtigen Lohn übernehmen", 58) + "↓  = Überspringen ";
    else if (f == Wage && net_to_gross(p)) help = "Bitte geben Sie den Nettolohn ein";
    else help = kFields[f].help;
    show_hint(p, padded(help, 76));
}

// The count is entered only for day and week tables, and net to gross jumps from Wage (13) over
// Taxable and Insurable to Deduction (16). After Deduction, f + 1 is Calculation.
Field next_field(const Program& p, Field f) {
    if (f == PayPeriod) return has_period_count(p) ? PeriodCount : TableKind;
    if (f == Wage && net_to_gross(p)) return Deduction;
    return Field(f + 1);
}

// Mirrors next_field, so that Up does not land on a field skipped on the way down; the first field
// returns itself.
Field previous_field(const Program& p, Field f) {
    if (f == PayPeriod) return PayPeriod;
    if (f == TableKind) return has_period_count(p) ? PeriodCount : PayPeriod;
    if (f == Deduction && net_to_gross(p)) return Wage;
    return Field(f - 1);
}

// One field: help text, editor, test, adjustment. Returns the field to edit next.
Field edit_field(Program& p, Field f) {
    const FormField& d = kFields[f];
    PayrollCase& c = p.pcase;
    // Removes the old count and its label, 12 cells in columns 27-38, since the new table may have
    // none.
    if (f == PayPeriod) p.at(4, 27, p.colours.TextColour, std::string(12, ' '));
    show_help(p, f);

    FieldRequest request;
    request.row = d.row;
    request.column = d.column;
    request.length = d.width;
    request.blank_template = std::string(static_cast<std::size_t>(d.width), ' ');
    request.integer_places = d.places;
    const FieldResult r = EditNumberField(p, request);

    // Up without a change leaves at once: no test, no adjustment, no redraw.
    if (r.outcome == Outcome::UpUnchanged) return previous_field(p, f);
    // These two may also be passed downward untouched without the test. The other fields are
    // tested even then, so a refused value still stored stops the way down.
    if (r.outcome == Outcome::NextUnchanged && (f == Allowance || f == PensionPayments))
        return next_field(p, f);
    double& value = c.*d.value;
    if (r.outcome != Outcome::NextUnchanged) value = r.number;
    // A member added to kFields must be known to find_case_input too, since its result is used
    // directly. A refused input returns the same field, so the editor opens on it again.
    if (!payroll::find_case_input(d.value)->accepted(value)) {  // stays stored until a valid value replaces it
        p.beep();
        blank_field(p, f);
        return f;
    }

    // The adjustment follows the test, and the two takeovers follow the adjustment. With a gross
    // of 5000, Enter in Taxable gives 5000; with 4800 stored there instead, Enter in Insurable
    // takes 4800, not the gross.
    value = payroll::adjusted_case_input(d.value, value);
    if (f == Taxable && r.untouched_enter) value = c.gross_wage;
    if (f == Insurable && r.untouched_enter) value = c.taxable_wage;
    // Cleared first because the shown value leaves the first input cell free; a character typed
    // there would remain.
    blank_field(p, f);
    show_value(p, f);
    if (f == PayPeriod) draw_period_label(p);

    if (r.outcome == Outcome::UpChanged) return previous_field(p, f);
    if (f == Wage && net_to_gross(p))  // the search sets these two itself
        for (int row : {17, 18}) p.at(row, 23, p.colours.TextColour, "  entfällt ");
    return next_field(p, f);
}

// Runs the case; in net-to-gross mode every trial is drawn while the search runs.
Entry calculate(Program& p) {
    const bool searching = net_to_gross(p);
    // The callback draws from p and ignores the case it is handed; it calls p.show() so that the
    // trials appear while the search still runs.
    const payroll::CalculationResult result =
        payroll::start_calculation(p.pcase, p.master, [&](const PayrollCase&) {
            draw_result(p);
            if (searching) show_hint(p, padded(std::string(31, ' ') + "Berechnung...", 76));
            p.show();
        });
    // Without a match no result dialogue follows: the message waits for a key, whichever it is,
    // and editing resumes at Wage.
    if (result.end == payroll::CalculationEnd::no_match) {
        p.beep();
        show_hint(p, padded(kNoMatchMessage, 76));
        p.screen.locate(21, 78, true);
        p.read_key();
        return Entry::NetPayNextCase;
    }
    return result_key_dialogue(p);
}

// f is where editing starts: the top of the form, or Wage for a next case. Up still reaches the
// fields above.
Entry edit_form(Program& p, Field f) {
    p.form_context = "1";  // input errors in the form only beep
    while (f != Calculation) f = edit_field(p, f);
    return calculate(p);
}

}  // namespace

// The entries differ in what is drawn first: the whole form, labels and values alone, or nothing
// before going on at Wage. Entries not listed here end at the main menu.
Entry run_net_pay(Program& p, Entry entry) {
    switch (entry) {
        case Entry::NetPayForm:
            draw_form(p);
            return edit_form(p, PayPeriod);
        case Entry::NetPayRedraw:
            draw_fields(p);
            return edit_form(p, PayPeriod);
        case Entry::NetPayNextCase: return edit_form(p, Wage);
        case Entry::ResultKeyPrompt: return result_key_dialogue(p);
        case Entry::PensionComparison: return run_pension_comparison(p);
        default: break;
    }
    return Entry::MainMenuEntry;
}
