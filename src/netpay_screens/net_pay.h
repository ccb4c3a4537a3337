#pragma once
// The net pay dialogue: input form, result screen with its printout, pension comparison.
#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "screen/display.h"
#include "screen/flow.h"

namespace program {
struct Program;
}  // namespace program

namespace netpay_screens {

// Runs the dialogue from one of its entry points (NetPayForm, NetPayRedraw,
// NetPayNextCase, ResultKeyPrompt, PensionComparison) until it leaves it.
ui::Entry run_net_pay(program::Program& p, ui::Entry entry);

// What the form shows: the case in its direction, the funds' names of the fund's help.
struct NetPayFormState {
    const ui::Colours& colours;
    const payroll::PayrollCase& pcase;
    const payroll::MasterData& master;
};

// The form as the main menu opens it: title, rules, every label and value, the hint line
// blank; the cursor after the last value.
void draw_net_pay_form(ui::TextScreen& s, const NetPayFormState& f);
// Only the labels and values, over the form's frame (after the pension comparison).
void draw_net_pay_fields(ui::TextScreen& s, const NetPayFormState& f);

}  // namespace netpay_screens
