#pragma once
// The result screen of a case, its key dialogue and the result sheet.
#include <array>
#include <string>
#include <vector>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "printer/printer_codes.h"
#include "screen/flow.h"
#include "screen/text_screen.h"

struct Program;

// A column of figures: the gross wage, the eight deductions, NETTOLOHN, the deduction or
// addition and AUSZAHLUNG on rows 4 to 18, with their rules.
struct FigureLayout {
    int label_col;
    int indent_col;  // NETTOLOHN and AUSZAHLUNG
    int amount_col;
    std::array<const char*, 10> labels;  // rows 4-12, then the row of the deduction
};

// Gross, wage tax, surcharge, church tax, health, pension, unemployment, care, chamber,
// net wage, deduction or addition, payout.
using Figures = std::array<double, 12>;
Figures figures_of(const payroll::PayrollCase& c, double gross, double payout);

struct PlacedText {
    int row;
    int col;
    std::string text;  // UTF-8
};
// Amounts as the column shows them: fmt::screen_amount on screen, fmt::amount on paper.
using AmountText = std::string (*)(double);
std::vector<PlacedText> figure_column(const FigureLayout& layout, const Figures& figures,
                                      AmountText amount_text);
void draw_figures(Program& p, const FigureLayout& layout, const Figures& figures, ColourPair c);

// The right half of the net pay screen in TitleColour, the case's figures from that gross wage.
void draw_result(Program& p, double gross);

// The result key line, the key and what follows it (also the error handler's resume
// point after a printer fault).
Entry result_key_dialogue(Program& p);

// The 23 (or, with an overlong left part, more) lines of the result sheet, in CP437.
std::vector<std::string> result_sheet(const payroll::PayrollCase& c, const payroll::MasterData& m,
                                      const PrinterCodes& codes, const std::string& heading);

