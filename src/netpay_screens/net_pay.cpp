// Nettolohnberechnung: the input form of a case in both directions, and the hand-over to
// the calculation and its result screen.
#include "netpay_screens/net_pay.h"

#include <string_view>

#include "format/format.h"
#include "netpay_screens/pension_comparison.h"
#include "netpay_screens/result_screen.h"
#include "netpay/text.h"
#include "payroll/form_case.h"
#include "payroll/payroll.h"
#include "program/program.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace netpay_screens {

namespace {

// The fields in their order downward.
enum Field {
    // The values index kFields and the form steps through them by adding or subtracting 1, so both
    // lists must keep the same order. Calculation stands after the last field, has no entry in
    // kFields and ends the editing loop.
    PayPeriod, PeriodCount, TableKind, Fund, PensionInsured, UnemploymentInsured, CareInsured,
    ChurchTaxable, AgeRelief, TaxClass, Children, Allowance, PensionPayments, Wage, Taxable,
    Insurable, Deduction, Calculation
};

// The order also indexes the two digit tables in number_field; a new kind needs an entry in both.
enum class Shown { Digit, Count, Tenths, Amount };  // "#", "##", "##.#", "#######.##"

struct FormField {
    int row, column;  // width and places are the input's (payroll/case_inputs.h)
    Shown shown;
    // Besides giving access to the value, this member pointer is the key with which
    // find_case_input finds the input's width and its check.
    double payroll::PayrollCase::*value;
    const char* label;  // at column 3; the count's label depends on the table
    const char* help;   // nullptr: built when shown
};

const char* const kPeriodHelp =
    "1 Monatstabelle     2 Tagestabelle     3 Wochentabelle     4 Jahrestabelle";
const char* const kNoMatchMessage =
    " Kein Bruttolohn gefunden, der diesen Nettolohn ergibt - bitte Taste drücken";

// One entry for each Field before Calculation. The opening bracket of a label at column 3 falls on
// column 22, so the input cells start at 23. Entries with a null help must have their own branch
// in draw_help.
const FormField kFields[] = {
    {4, 23, Shown::Digit, &payroll::PayrollCase::pay_period_table, "Steuertabelle..... <  >",
     kPeriodHelp},
    {4, 35, Shown::Count, &payroll::PayrollCase::period_count, nullptr, kPeriodHelp},
    {5, 23, Shown::Digit, &payroll::PayrollCase::table_kind, "Tabellenart....... <  >",
     "1 allgemeine Steuertabelle (normal)  2 besondere Steuertabelle (z.B. Beamte)"},
    {6, 23, Shown::Digit, &payroll::PayrollCase::fund_choice, "Krankenkasse...... <  >", nullptr},
    {7, 23, Shown::Digit, &payroll::PayrollCase::pension_insured, "Rentenversich.pfl. <  >",
     "0  rentenversicherungfrei (z.B. Beamte)      1 rentenversicherungspflichtig"},
    {8, 23, Shown::Digit, &payroll::PayrollCase::unemployment_insured, "Arb.l.versich.pfl. <  >",
     "0  arbeitslosenversicherungsfrei      1  arbeitslosenversicherungspflichtig"},
    {9, 23, Shown::Digit, &payroll::PayrollCase::care_insured, "Pflegeversich.pfl. <  >",
     "0  pflegeversicherungsfrei                  1  pflegeversicherungspflichtig"},
    {10, 23, Shown::Digit, &payroll::PayrollCase::church_taxable, "Kirchensteuerpfl.. <  >",
     "0  keine Kirchensteuer                            1  kirchensteuerpflichtig"},
    {11, 23, Shown::Digit, &payroll::PayrollCase::age_relief, "Altersentl.betrag. <  >",
     "0  kein Altersentlastungsbetrag  1  Altersentl.betrag wenn über 64 Jahre alt"},
    {12, 23, Shown::Digit, &payroll::PayrollCase::tax_class, "Steuerklasse...... <  >",
     "Steuerklasse lt. Lohnsteuerkarte"},
    {13, 23, Shown::Tenths, &payroll::PayrollCase::child_allowances, "Kinderfreibeträge. <     >",
     "Anzahl der Kinderfreibeträge lt. Lohnsteuerkarte"},
    {14, 23, Shown::Amount, &payroll::PayrollCase::tax_free_allowance,
     "Freibetrag........ <           >",
     "je nach Tabelle Monats/Tages/Wochen/Jahresfreibetrag lt. Lohnsteuerkarte"},
    {15, 23, Shown::Amount, &payroll::PayrollCase::pension_payments,
     "Versorgungsbezüge. <           >",
     "im Bruttolohn enthaltene Versorgungsbezüge (überwiegend nur bei Pensionen)"},
    {16, 23, Shown::Amount, &payroll::PayrollCase::gross_wage, "BRUTTOLOHN........ <           >",
     "Gesamter Bruttoarbeitslohn einschl. steuerfreien Bezügen wie. z.B. Fahrgeld"},
    {17, 23, Shown::Amount, &payroll::PayrollCase::taxable_wage, "Steuerpflichtig... <           >",
     nullptr},
    {18, 23, Shown::Amount, &payroll::PayrollCase::insurable_wage,
     "Sozialvers.pfl.... <           >", nullptr},
    {19, 23, Shown::Amount, &payroll::PayrollCase::deduction_or_addition,
     "Abzug/Zuzahlung... <           >",
     "z.B. Vorschuß (mit Minuszeichen) oder Festbetrag bei freiwillig Versicherten"},
};

bool net_to_gross(const payroll::PayrollCase& c) { return c.direction == payroll::Direction::net_to_gross; }
payroll::PayPeriod pay_period(const payroll::PayrollCase& c) { return payroll::pay_period_of(c.pay_period_table); }
// Day and week tables ask for the number of days or weeks.
bool has_period_count(const payroll::PayrollCase& c) { return payroll::rules_of(pay_period(c)).per_day_or_week; }

// The field for the engine: its cells, and the mask and column of its value.
ui::NumberField number_field(Field f) {
    // Both are indexed by Shown: Tenths gives 2 and 1 for "##.#", Amount 7 and 2 for "#######.##".
    static constexpr int kIntChars[] = {1, 2, 2, 7};
    static constexpr int kDecimals[] = {0, 0, 1, 2};
    const FormField& d = kFields[f];
    const auto shown = static_cast<std::size_t>(d.shown);
    // The result is dereferenced at once, so every member named in kFields has to be known to
    // find_case_input.
    const payroll::EntryLimits entry = payroll::find_case_input(d.value)->entry;
    // The value is shown one cell to the right of where the input cells begin: 24 after 23, and 36
    // after 35 for the period count.
    return {{d.row, d.column, entry.width, std::string(static_cast<std::size_t>(entry.width), ' '), entry.integer_places},
            f == PeriodCount ? 36 : 24, kIntChars[shown], kDecimals[shown],
            // Freibetrag and Versorgungsbezüge are passed over untouched.
            f != Allowance && f != PensionPayments};
}

// The rules between the title and the fields and between the form and the result.
const ui::Stroke kFrame[] = {
    {3, 3, 1, "╠" + netpay::repeat("═", 78) + "╣"}, {4, 4, 1, "║" + std::string(78, ' ') + "║"},
    {3, 3, 39, "╤"}, {4, 19, 39, "│"}, {20, 20, 39, "╧"},
};
// In net-to-gross mode the search sets the two wages itself.
const ui::Stroke kNoWages[] = {{17, 18, 23, "  entfällt "}};

// The state holds references, not copies. One made before a field is edited therefore shows the
// case as it is after the edit, which edit_field uses to draw the count's label.
NetPayFormState form_state(const program::Program& p) { return {p.colours, p.pcase, p.master}; }

void show_value(ui::TextScreen& s, const NetPayFormState& f, Field field) {
    const ui::NumberField n = number_field(field);
    s.print_at(n.request.row, n.show_column, f.colours.TextColour,
               format::screen_mask(f.pcase.*kFields[field].value, n.int_chars, n.decimals));
}

const char* label_of(const NetPayFormState& f, Field field) {
    // As long as the BRUTTOLOHN label, so the brackets stay around the same input cells. The net
    // wage is typed into gross_wage, the same member the gross wage uses.
    if (field == Wage && net_to_gross(f.pcase)) return "NETTOLOHN......... <           >";
    return kFields[field].label;
}

// The count of days or weeks beside the table, for those tables.
void draw_period_label(ui::TextScreen& s, const NetPayFormState& f) {
    // Draws nothing for the other tables and erases nothing either; edit_field blanks the 12 cells
    // of an earlier label beforehand.
    if (!has_period_count(f.pcase)) return;
    s.print_at(4, 27, f.colours.TextColour, pay_period(f.pcase) == payroll::PayPeriod::day ? "  Tage <   >" : "Wochen <   >");
    show_value(s, f, PeriodCount);
}

// A field's help on the hint line.
void draw_help(ui::TextScreen& s, const NetPayFormState& f, Field field) {
    std::string help;
    if (field == Fund) {
        // Shorter than the hint line when names are shorter than 9: blank it first.
        ClearHint(s, f.colours);
        const auto& names = f.master.fund_name;  // CP437
        // With five names the numbering takes 3 + 4 × 7 = 31 characters, which leaves 45 of the
        // 76, or nine for each name.
        std::string funds = "1  " + names[0];
        for (std::size_t k = 1; k < names.size(); ++k)
            funds += "    " + std::to_string(k + 1) + "  " + names[k];
        ShowHintCp437(s, f.colours, std::string_view(funds).substr(0, 76));  // long names stop at the hint line's end
        return;
    }
    // Taxable and Insurable have a null help in the table, so they must be caught before the last
    // branch makes a string of it.
    if (field == Taxable) help = netpay::padded("<──┘ = BRUTTOLOHN Übernehmen", 58) + "↓  = Überspringen ";
    else if (field == Insurable)
        help = netpay::padded("<──┘ = Steuerpflichtigen Lohn übernehmen", 58) + "↓  = Überspringen ";
    else if (field == Wage && net_to_gross(f.pcase)) help = "Bitte geben Sie den Nettolohn ein";
    else help = kFields[field].help;
    // Filled up to 76 cells so that nothing of a longer help shown before is left standing.
    ShowHint(s, f.colours, netpay::padded(help, 76));
}

// The count follows the table only for days and weeks. In net-to-gross mode the wage leads
// straight to the deduction, past the taxable and insurable wage. One step on from the deduction
// is Calculation.
Field next_field(const payroll::PayrollCase& c, Field f) {
    if (f == PayPeriod) return has_period_count(c) ? PeriodCount : TableKind;
    if (f == Wage && net_to_gross(c)) return Deduction;
    return Field(f + 1);
}

// The mirror of next_field: each jump made there has its way back here, so a rule changed in one
// has to change in the other. The first field leads back to itself.
Field previous_field(const payroll::PayrollCase& c, Field f) {
    if (f == PayPeriod) return PayPeriod;
    if (f == TableKind) return has_period_count(c) ? PeriodCount : PayPeriod;
    if (f == Deduction && net_to_gross(c)) return Wage;
    return Field(f - 1);
}

// One field: help text, then the field engine. Returns the field to edit next.
Field edit_field(program::Program& p, Field f) {
    const FormField& d = kFields[f];
    payroll::PayrollCase& c = p.pcase;
    const NetPayFormState form = form_state(p);
    if (f == PayPeriod) p.at(4, 27, p.colours.TextColour, std::string(12, ' '));  // the count's label, until the table is known
    draw_help(p.screen, form, f);

    const ui::FieldRule rule{
        .accepts = [&](double v) { return payroll::find_case_input(d.value)->accepted(v); },
        .adjust = [&](double v, const ui::FieldResult& r) {
            // An untouched Enter replaces the adjusted value with the wage of the field above.
            // With a gross wage of 5000 and 4800 typed as taxable, Enter alone on the insurable
            // wage gives 4800; Enter alone on both gives 5000 twice.
            v = payroll::adjusted_case_input(d.value, v);
            if (f == Taxable && r.untouched_enter) return c.gross_wage;
            if (f == Insurable && r.untouched_enter) return c.taxable_wage;
            return v;
        },
        .kept = [&](ui::Move move) {
            // The table decides whether there is a count and whether it is days or weeks, so its
            // label can be drawn only after this field is done.
            if (f == PayPeriod) draw_period_label(p.screen, form);
            // Only on the way forward, where next_field passes over these two rows; the text is 11
            // cells wide and fills the space between the brackets.
            if (move == ui::Move::Next && f == Wage && net_to_gross(c)) DrawStrokes(p.screen, p.colours.TextColour, kNoWages);
        }};
    // The input runs first and the neighbour is chosen afterwards, so a table just changed from
    // month to day already leads to the count.
    return InputNumberField(p, number_field(f), c.*d.value, rule) == ui::Move::Back ? previous_field(c, f) : next_field(c, f);
}

// Runs the case; in net-to-gross mode every trial is drawn while the search runs.
ui::Entry calculate(program::Program& p) {
    const bool searching = net_to_gross(p.pcase);
    // The callback gets each trial while the calculation is still running. It writes the trial
    // into the case and draws from there, so take_result has to come before draw_result.
    const brixo95::Result result =
        brixo95::calculate(brixo95::inputs_of(p.pcase), p.master, [&](const brixo95::Result& trial) {
            brixo95::take_result(p.pcase, trial);
            draw_result(p.screen, p.colours, p.pcase, trial.gross_wage);
            if (searching) ShowHint(p, netpay::padded(std::string(31, ' ') + "Berechnung...", 76));
            p.show();
        });
    // Puts the final result in place of the last trial, also when the search found no match.
    brixo95::take_result(p.pcase, result);
    // Without a match there is no result dialogue: after a key the form goes on at the wage field,
    // with the other entries unchanged.
    if (result.end == brixo95::End::no_match) {
        p.beep();
        ShowHint(p, netpay::padded(kNoMatchMessage, 76));
        PromptKey(p);
        return ui::Entry::NetPayNextCase;
    }
    return result_key_dialogue(p);
}

// Each field names the one to edit next, so the loop can go up as well as down. It ends only when
// the deduction is left forward, and the calculation follows at once.
ui::Entry edit_form(program::Program& p, Field f) {
    p.form_context = ui::FormContext::NetPayForm;
    while (f != Calculation) f = edit_field(p, f);
    return calculate(p);
}

}  // namespace

void draw_net_pay_fields(ui::TextScreen& s, const NetPayFormState& f) {
    for (int field = PayPeriod; field < Calculation; ++field) {
        // The count has no fixed label, and its null pointer must not be printed;
        // draw_period_label adds it below where the table calls for it.
        if (field == PeriodCount) continue;
        s.print_at(kFields[field].row, 3, f.colours.TextColour, label_of(f, Field(field)));
        show_value(s, f, Field(field));
    }
    draw_period_label(s, f);
}

void draw_net_pay_form(ui::TextScreen& s, const NetPayFormState& f) {
    s.colour(f.colours.TextColour);
    ClearFrameInterior(s);
    s.print_at(2, 19, f.colours.TitleColour,
               net_to_gross(f.pcase) ? "N E T T O       ──>     B R U T T O   '95  "
                                     : "N E T T O L O H N B E R E C H N U N G   '95");
    // One of these strokes blanks the whole of row 4, where the pay period stands, so the frame
    // must be drawn before the fields.
    DrawStrokes(s, f.colours.TextColour, kFrame);
    ClearHint(s, f.colours, 2);
    draw_net_pay_fields(s, f);
}

// The entry decides how much is drawn and where editing starts. An entry that is not handled here
// leads back to the main menu.
ui::Entry run_net_pay(program::Program& p, ui::Entry entry) {
    switch (entry) {
        case ui::Entry::NetPayForm:
            draw_net_pay_form(p.screen, form_state(p));
            return edit_form(p, PayPeriod);
        // The pension comparison clears the left half before it returns this entry; title and
        // frame still stand, so labels and values are enough.
        case ui::Entry::NetPayRedraw:
            draw_net_pay_fields(p.screen, form_state(p));
            return edit_form(p, PayPeriod);
        // Draws nothing and starts at the wage, so a further case keeps the entries above it and
        // needs only a new amount.
        case ui::Entry::NetPayNextCase: return edit_form(p, Wage);
        case ui::Entry::ResultKeyPrompt: return result_key_dialogue(p);
        case ui::Entry::PensionComparison: return run_pension_comparison(p);
        default: break;
    }
    return ui::Entry::MainMenuEntry;
}

}  // namespace netpay_screens
