/*
 * Lays out the figures of a calculated case for screen and paper, and runs the key dialogue that
 * goes with them. figure_column turns the twelve figures and a layout into placed texts;
 * draw_figures prints these on the screen, while result_sheet merges them with descriptive left
 * parts into CP437 lines. result_key_dialogue waits for a key and either returns the next entry or
 * goes through print_dialogue, which stores the heading in Program before print_sheet uses it.
 */
#include "netpay/result_screen.h"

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

// Each label is 27 characters wide and so ends at column 67, which leaves a blank before the
// amounts at 69. Screen and sheet both use these columns; a label of more than 28 characters would
// push its amount to a new line on paper.
const FigureLayout kResultLayout{
    41, 43, 69,
    {"Bruttoarbeitslohn..........", "- Lohnsteuer...............", "- Solidaritätszuschlag.....",
     "- Kirchensteuer............", "- Krankenversicherung......", "- Rentenversicherung.......",
     "- Arbeitslosenversicherung.", "- Pflegeversicherung.......", "- Arbeitskammer............",
     "+ Abzug/Zuzahlung.........."}};

// As wide as the field in print_dialogue: it is the blank template for editing and also erases the
// old heading.
const std::string kHeadingField(47, ' ');

std::string result_key_line(const payroll::PayrollCase& c) {
    return c.direction == payroll::Direction::gross_to_net
               ? "ESC = Hauptmenü  <D> = Drucken  <V> = Direktvers.   <──┘ Nächste Berechnung "
               : "ESC ==> Hauptmenü           <D> = Drucken           <──┘ Nächste Berechnung ";
}

// ---- Result sheet --------------------------------------------------------------------

std::string yes_no(double flag) { return flag == 1 ? "ja" : flag == 0 ? "nein" : ""; }

std::string pay_period_text(const payroll::PayrollCase& c) {
    switch (payroll::pay_period_of(c.pay_period_table)) {
        case payroll::PayPeriod::month: return "Monat '95";
        case payroll::PayPeriod::day: return "Tage '95 (" + fmt::general_number(c.period_count) + ")";
        case payroll::PayPeriod::week: return "Wochen '95 (" + fmt::general_number(c.period_count) + ")";
        case payroll::PayPeriod::year: return "Jahr '95 ";
        case payroll::PayPeriod::none: break;
    }
    return "";
}

std::string table_kind_text(double kind) {
    return kind == 1 ? "allgemeine" : kind == 2 ? "besondere" : "";
}

// The number is compared, not converted to an index: 3 gives fund_name[2], while 0, 6 or 2.5 match
// nothing and give an empty text.
std::string fund_name_of(const payroll::MasterData& m, double fund) {
    for (int f = 1; f <= 5; ++f)
        if (fund == f) return m.fund_name[static_cast<std::size_t>(f - 1)];
    return "";
}

// The left parts of sheet lines 7 to 20 (CP437; empty where the line has none).
std::array<std::string, 14> sheet_left_parts(const payroll::PayrollCase& c, const payroll::MasterData& m) {
    using cp437::from_utf8;
    // One entry for each of the rows 4 to 17, so an added or removed line shifts those after it
    // against the figures. The fund name is not converted and has to be in CP437 already.
    return {
        from_utf8("Steuertabelle    : " + pay_period_text(c)),
        from_utf8("Tabellenart      : " + table_kind_text(c.table_kind)),
        "Krankenkasse     : " + fund_name_of(m, c.fund_choice),
        "Rentenversich.   : " + yes_no(c.pension_insured),
        "Arbl.versicherung: " + yes_no(c.unemployment_insured),
        "Pflegeversich.   : " + yes_no(c.care_insured),
        "Kirchensteuer    : " + yes_no(c.church_taxable),
        "",
        "Steuerklasse     :" + fmt::general_number(c.tax_class),
        from_utf8("Kinderfreibeträge:") + fmt::general_number(c.child_allowances),
        "Steuerfreibetrag :" + fmt::general_number(c.tax_free_allowance),
        "",
        "Steuerpflichtig  : " + fmt::amount(c.taxable_wage),
        "Sozialver.pfl.   : " + fmt::amount(c.insurable_wage),
    };
}

// BASIC's TAB(col) on the printer: blanks up to the column; a line already past it goes
// on in that column of the next line.
void tab_to(std::vector<std::string>& sheet, std::string& line, int col) {
    // Column 41 needs 40 characters before it. A line of exactly 40 gets no blank; one of 41 is
    // pushed as it stands and 40 blanks begin the next. Bytes count as columns, which holds
    // because the text is CP437.
    const std::size_t before = static_cast<std::size_t>(col - 1);
    if (line.size() > before) {
        sheet.push_back(line);
        line.clear();
    }
    // Clearing the line above keeps this unsigned difference from wrapping round.
    line.append(before - line.size(), ' ');
}

// ---- Print dialogue ------------------------------------------------------------------

void print_sheet(Program& p) {
    // Closes the port when the function ends, also when an exception leaves it; on the normal path
    // finish has run by then.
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
    p.at(21, 3, p.colours.TextColour, "Überschrift: <" + kHeadingField + ">" + std::string(15, ' '));
    s.locate(21, 17);
    s.print_cp437(p.print_heading);
    FieldRequest heading;
    heading.row = 21;
    heading.column = 17;
    heading.length = 47;
    heading.blank_template = kHeadingField;
    const FieldResult r = EditTextField(p, heading);
    if (r.outcome == Outcome::UpUnchanged) return Entry::NetPayNextCase;
    // Kept in Program, so the next print dialogue offers it again. A changed heading is stored
    // even if Up then leaves without printing.
    if (r.outcome != Outcome::NextUnchanged) p.print_heading = r.text;
    // The old text is blanked first, since a shorter heading would leave its end standing.
    s.locate(21, 17, false);
    s.print_cp437(kHeadingField);
    s.locate(21, 17);
    s.print_cp437(p.print_heading);
    if (r.outcome == Outcome::UpChanged) return Entry::NetPayNextCase;

    show_hint(p, std::string(33, ' ') + "Drucken..." + std::string(33, ' '));
    print_sheet(p);
    return std::nullopt;
}

// Has to agree with result_key_line, which offers <V> only for gross_to_net.
bool is_result_key(const Program& p, int k) {
    return k == key::Enter || k == key::Esc || key::is_letter(k, 'D') ||
           (key::is_letter(k, 'V') && p.pcase.direction == payroll::Direction::gross_to_net);
}

}  // namespace

// The position of each value is its index in figure_column, where 9 is the net wage, 10 the
// deduction or addition and 11 the payout. Gross and payout are passed in because callers do not
// always take them from the case.
Figures figures_of(const payroll::PayrollCase& c, double gross, double payout) {
    return {gross,
            c.wage_tax,
            c.solidarity_surcharge,
            c.church_tax,
            c.health_contribution,
            c.pension_contribution,
            c.unemployment_contribution,
            c.care_contribution,
            c.chamber_contribution,
            c.net_wage,
            c.deduction_or_addition,
            payout};
}

std::vector<PlacedText> figure_column(const FigureLayout& l, const Figures& f, AmountText amount_text) {
    static const char* const kRule = "──────────";
    std::vector<PlacedText> out;
    auto label = [&](int row, int col, const char* text) { out.push_back({row, col, text}); };
    auto amount = [&](int row, std::size_t k) { out.push_back({row, l.amount_col, amount_text(f[k])}); };
    // Indices 0 to 8 fill rows 4 to 12. Within a row the label comes before the amount;
    // result_sheet depends on this, since tab_to can move right only and would otherwise start a
    // new line.
    for (std::size_t k = 0; k < 9; ++k) {
        label(4 + static_cast<int>(k), l.label_col, l.labels[k]);
        amount(4 + static_cast<int>(k), k);
    }
    label(13, l.amount_col, kRule);
    label(14, l.indent_col, "NETTOLOHN");
    amount(14, 9);
    label(15, l.label_col, l.labels[9]);
    amount(15, 10);
    label(16, l.amount_col, kRule);
    label(17, l.indent_col, "AUSZAHLUNG");
    amount(17, 11);
    label(18, l.amount_col, "==========");
    return out;
}

void draw_figures(Program& p, const FigureLayout& layout, const Figures& figures, ColourPair c) {
    TextScreen& s = p.screen;
    s.colour(c);
    s.show_cursor(false);
    for (const PlacedText& t : figure_column(layout, figures, fmt::screen_amount)) {
        s.locate(t.row, t.col);
        s.print(t.text);
    }
}

void draw_result(Program& p, double gross) {
    draw_figures(p, kResultLayout, figures_of(p.pcase, gross, p.pcase.payout), p.colours.TitleColour);
}

Entry result_key_dialogue(Program& p) {
    for (;;) {
        show_hint(p, result_key_line(p.pcase));
        const int k = prompt_key(p, [&](int k) { return is_result_key(p, k); });
        if (k == key::Enter) return Entry::NetPayNextCase;
        if (k == key::Esc) return Entry::MainMenuEntry;
        if (key::is_letter(k, 'V')) return Entry::PensionComparison;
        // Only D is left here. An empty result means the dialogue went on to print, and the loop
        // shows the key line again.
        if (auto next = print_dialogue(p)) return *next;
    }
}

std::vector<std::string> result_sheet(const payroll::PayrollCase& c, const payroll::MasterData& m,
                                      const PrinterCodes& codes, const std::string& heading) {
    std::vector<std::string> sheet{codes.PrinterReset,       "", codes.PrinterPitch,
                                   codes.PrinterUnderlineOn, heading, codes.PrinterUnderlineOff};
    // In net-to-gross mode gross_wage holds the wanted net again; the sheet shows the
    // gross wage the search found.
    const double gross = c.direction == payroll::Direction::gross_to_net ? c.gross_wage : c.found_gross;
    const std::vector<PlacedText> right = figure_column(kResultLayout, figures_of(c, gross, c.payout), fmt::amount);
    const std::array<std::string, 14> left = sheet_left_parts(c, m);
    // Sheet lines 7 to 21 carry the figures of screen rows 4 to 18.
    for (int row = 4; row <= 18; ++row) {
        std::string line = row <= 17 ? left[static_cast<std::size_t>(row - 4)] : "";
        for (const PlacedText& t : right) {
            if (t.row != row) continue;
            tab_to(sheet, line, t.col);
            line += cp437::from_utf8(t.text);
        }
        sheet.push_back(line);
    }
    sheet.push_back("");
    sheet.push_back(codes.PrinterPageEject);
    return sheet;
}
