#pragma once
// The result sheet of a case: the column of figures the result screen and the sheet share,
// and the sheet's printed lines. Without a screen, for every face that prints a case.
#include <array>
#include <string>
#include <vector>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "payroll/schema.h"
#include "printer/printer_codes.h"

namespace netpay {

// A column of figures: the gross wage, the eight deductions, NETTOLOHN, the deduction or
// addition and AUSZAHLUNG on rows 4 to 18, with their rules.
struct FigureLayout {
    int label_col;
    int indent_col;  // NETTOLOHN and AUSZAHLUNG
    int amount_col;
    std::array<const char*, 10> labels;  // rows 4-12, then the row of the deduction
};

// The column of the result screen's right half, which the sheet prints too.
const FigureLayout& result_layout();

// The gross wage, the results shown unasked (brixo95::result_fields(): wage tax, ..., net
// wage) with the deduction or addition before the payout. The column has the 1995 sheet's
// rows: a result added to the table is one shown on request.
static_assert(brixo95::kShownResultCount == 10, "the result sheet has rows for ten results");
using Figures = std::array<double, brixo95::kShownResultCount + 2>;
Figures figures_of(const payroll::PayrollCase& c, double gross, double payout);

// The gross wage the sheet prints: in net-to-gross mode gross_wage holds the wanted net
// again, and the sheet shows the gross wage the search found.
double sheet_gross(const payroll::PayrollCase& c);

struct PlacedText {
    int row;
    int col;
    std::string text;  // UTF-8
};

// Amounts as the column shows them: format::screen_amount on screen, format::amount on paper.
using AmountText = std::string (*)(double);
std::vector<PlacedText> figure_column(const FigureLayout& layout, const Figures& figures,
                                      AmountText amount_text);

// The 23 (or, with an overlong left part, more) lines of the result sheet, in CP437.
std::vector<std::string> result_sheet(const payroll::PayrollCase& c, const payroll::MasterData& m,
                                      const PrinterCodes& codes, const std::string& heading);

}  // namespace netpay
