#pragma once
// Direktversicherung: the case once more with a company pension contribution paid out of
// the wage, side by side with the result, the savings and the export file Direkt.dat.
#include <string>

#include "netpay/direkt_dat.h"
#include "payroll/payroll_case.h"
#include "screen/flow.h"

namespace program {
struct Program;
}  // namespace program
namespace ui {
struct Colours;
class TextScreen;
}  // namespace ui
namespace payroll {
struct Savings;
}

namespace netpay_screens {

// The comparison from the result screen's "V" until it is left.
ui::Entry run_pension_comparison(program::Program& p);

// The left half as the comparison asks for its two inputs: the explanation, the
// contribution and whether it is liable to social insurance (0 or 1).
void draw_pension_panel(ui::TextScreen& s, const ui::Colours& c, double contribution, double liable);
// The left half with the case's results with the contribution, in PanelColour: from the
// gross wage less the contribution down to the payout (its net wage and deduction).
void draw_pension_comparison(ui::TextScreen& s, const ui::Colours& c, const payroll::PayrollCase& with, double gross_with);
// The savings window over the middle of the screen, the cursor hidden.
void draw_savings_window(ui::TextScreen& s, const ui::Colours& c, const payroll::Savings& sv);

}  // namespace netpay_screens
