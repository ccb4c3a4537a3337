/*
 * Turns a payroll case into a column of figures and into the printed lines of its sheet.
 * figures_of gathers the amounts in the order of Figures, result_layout supplies labels and
 * columns, and figure_column joins the two into texts with a row and column. result_sheet then
 * lays this column beside the case's inputs, line by line, and puts the printer codes around it.
 * The parts are tied together by position: result index, figure index and row have to move
 * together when one of them changes.
 */
#include "netpay/result_sheet.h"

#include "format/format.h"
#include "payroll/form_case.h"
#include "payroll/pay_period.h"
#include "cp437/cp437.h"

namespace netpay {

namespace {

constexpr const char* kGrossLabel = "Bruttoarbeitslohn";
constexpr const char* kDeductionLabel = "+ Abzug/Zuzahlung";

// The results' labels; the net wage's and the payout's stand in capitals.
const brixo95::ResultField& shown_result(std::size_t k) { return brixo95::result_fields()[k]; }
// Indexes into result_fields(): 0 to 7 are the deductions, then come the net wage and the payout.
// The loops below use these two as their end, so the table's order matters here.
constexpr std::size_t kNetWage = 8, kPayout = 9;

// Changes only the ASCII letters a to z; the bytes of an umlaut pass unchanged, so the text stays
// valid UTF-8.
std::string capitals(std::string text) {
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

// A label of the result screen's column: dots up to 27 characters.
std::string dotted(std::string text) {
    // Counts in CP437, where a character is one byte, because an umlaut has two bytes in UTF-8.
    // "Bruttoarbeitslohn" has 17 cells and gets 10 dots; a label of 27 or more stays uncut.
    const std::size_t cells = cp437::from_utf8(text).size();
    if (cells < 27) text.append(27 - cells, '.');
    return text;
}

// ---- Result sheet --------------------------------------------------------------------

std::string yes_no(double flag) { return flag == 1 ? "ja" : flag == 0 ? "nein" : ""; }

std::string pay_period_text(const payroll::PayrollCase& c) {
    switch (payroll::pay_period_of(c.pay_period_table)) {
        case payroll::PayPeriod::month: return "Monat '95";
        case payroll::PayPeriod::day: return "Tage '95 (" + format::general_number(c.period_count) + ")";
        case payroll::PayPeriod::week: return "Wochen '95 (" + format::general_number(c.period_count) + ")";
        case payroll::PayPeriod::year: return "Jahr '95 ";
        case payroll::PayPeriod::none: break;
    }
    return "";
}

std::string table_kind_text(double kind) {
    return kind == 1 ? "allgemeine" : kind == 2 ? "besondere" : "";
}

// Funds count from 1, the array from 0: fund 3 reads fund_name[2]. A number that equals none of 1
// to 5, such as 0, gives an empty name.
std::string fund_name_of(const payroll::MasterData& m, double fund) {
    for (int f = 1; f <= 5; ++f)
        if (fund == f) return m.fund_name[static_cast<std::size_t>(f - 1)];
    return "";
}

// The left parts of sheet lines 7 to 20 (CP437; empty where the line has none).
std::array<std::string, 14> sheet_left_parts(const payroll::PayrollCase& c, const payroll::MasterData& m) {
    using cp437::from_utf8;
    // The index is the screen row minus 4, so the empty entries hold their rows and cannot be
    // dropped. The fund's name is already CP437 and is added without conversion.
    return {
        from_utf8("Steuertabelle    : " + pay_period_text(c)),
        from_utf8("Tabellenart      : " + table_kind_text(c.table_kind)),
        "Krankenkasse     : " + fund_name_of(m, c.fund_choice),
        "Rentenversich.   : " + yes_no(c.pension_insured),
        "Arbl.versicherung: " + yes_no(c.unemployment_insured),
        "Pflegeversich.   : " + yes_no(c.care_insured),
        "Kirchensteuer    : " + yes_no(c.church_taxable),
        "",
        "Steuerklasse     :" + format::general_number(c.tax_class),
        from_utf8("Kinderfreibeträge:") + format::general_number(c.child_allowances),
        "Steuerfreibetrag :" + format::general_number(c.tax_free_allowance),
        "",
        "Steuerpflichtig  : " + format::amount(c.taxable_wage),
        "Sozialver.pfl.   : " + format::amount(c.insurable_wage),
    };
}

// BASIC's TAB(col) on the printer: blanks up to the column; a line already past it goes
// on in that column of the next line.
void tab_to(std::vector<std::string>& sheet, std::string& line, int col) {
    // For column 41 a line of 40 characters fits as it is; one of 41 is pushed out and a new line
    // starts with 40 blanks. After that the subtraction below cannot go under zero.
    const std::size_t before = static_cast<std::size_t>(col - 1);
    if (line.size() > before) {
        sheet.push_back(line);
        line.clear();
    }
    line.append(before - line.size(), ' ');
}

}  // namespace

const FigureLayout& result_layout() {
    // Static because the layout keeps bare pointers into these strings; they have to live as long
    // as it does.
    static const std::array<std::string, 10> labels = [] {
        std::array<std::string, 10> out;
        out[0] = dotted(kGrossLabel);
        for (std::size_t k = 0; k < kNetWage; ++k) out[k + 1] = dotted(std::string("- ") + shown_result(k).label);
        out[9] = dotted(kDeductionLabel);
        return out;
    }();
    static const FigureLayout layout = [] {
        FigureLayout l{41, 43, 69, {}};
        for (std::size_t k = 0; k < l.labels.size(); ++k) l.labels[k] = labels[k].c_str();
        return l;
    }();
    return layout;
}

Figures figures_of(const payroll::PayrollCase& c, double gross, double payout) {
    Figures f{};
    f[0] = gross;
    // Stops before the payout, so the net wage lands in f[9]; f[10] and f[11] are filled below,
    // the payout from the caller's argument.
    for (std::size_t k = 0; k < kPayout; ++k) f[k + 1] = c.*brixo95::record_of(shown_result(k));
    f[kPayout + 1] = c.deduction_or_addition;
    f[kPayout + 2] = payout;
    return f;
}

double sheet_gross(const payroll::PayrollCase& c) {
    return c.direction == payroll::Direction::gross_to_net ? c.gross_wage : c.found_gross;
}

std::vector<PlacedText> figure_column(const FigureLayout& l, const Figures& f, AmountText amount_text) {
    static const char* const kRule = "──────────";
    std::vector<PlacedText> out;
    auto label = [&](int row, int col, const char* text) { out.push_back({row, col, text}); };
    auto amount = [&](int row, std::size_t k) { out.push_back({row, l.amount_col, amount_text(f[k])}); };
    // Figures 0 to 8 go to rows 4 to 12. Within a row the label is added before its amount, an
    // order result_sheet needs because it fills a line from left to right.
    for (std::size_t k = 0; k < 9; ++k) {
        label(4 + static_cast<int>(k), l.label_col, l.labels[k]);
        amount(4 + static_cast<int>(k), k);
    }
    label(13, l.amount_col, kRule);
    const std::string net = capitals(shown_result(kNetWage).label), payout = capitals(shown_result(kPayout).label);
    label(14, l.indent_col, net.c_str());
    amount(14, 9);
    label(15, l.label_col, l.labels[9]);
    amount(15, 10);
    label(16, l.amount_col, kRule);
    label(17, l.indent_col, payout.c_str());
    amount(17, 11);
    label(18, l.amount_col, "==========");
    return out;
}

std::vector<std::string> result_sheet(const payroll::PayrollCase& c, const payroll::MasterData& m,
                                      const PrinterCodes& codes, const std::string& heading) {
    std::vector<std::string> sheet{codes.PrinterReset,       "", codes.PrinterPitch,
                                   codes.PrinterUnderlineOn, heading, codes.PrinterUnderlineOff};
    const std::vector<PlacedText> right = figure_column(result_layout(), figures_of(c, sheet_gross(c), c.payout), format::amount);
    const std::array<std::string, 14> left = sheet_left_parts(c, m);
    // Sheet lines 7 to 21 carry the figures of screen rows 4 to 18.
    for (int row = 4; row <= 18; ++row) {
        // Row 18 has only the closing rule, and the 14 left parts end at row 17.
        std::string line = row <= 17 ? left[static_cast<std::size_t>(row - 4)] : "";
        for (const PlacedText& t : right) {
            if (t.row != row) continue;
            // A fund name of more than 21 characters after its 19-character label passes column
            // 41: the figures then go on a line of their own and the sheet grows by one.
            tab_to(sheet, line, t.col);
            line += cp437::from_utf8(t.text);
        }
        sheet.push_back(line);
    }
    sheet.push_back("");
    sheet.push_back(codes.PrinterPageEject);
    return sheet;
}

}  // namespace netpay
