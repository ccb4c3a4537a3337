#pragma once
// The net pay dialogue: input form, result screen with its printout, pension comparison.
#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "screen/display.h"
#include "screen/flow.h"

struct Program;

// Runs the dialogue from one of its entry points (NetPayForm, NetPayRedraw,
// NetPayNextCase, ResultKeyPrompt, PensionComparison) until it leaves it.
Entry run_net_pay(Program& p, Entry entry);

// What the form shows: the case in its direction, the funds' names of the fund's help.
struct NetPayFormState {
    const Colours& colours;
    const payroll::PayrollCase& pcase;
    const payroll::MasterData& master;
};

// The form as the main menu opens it: title, rules, every label and value, the hint line
// blank; the cursor after the last value.
void draw_net_pay_form(TextScreen& s, const NetPayFormState& f);
// Only the labels and values, over the form's frame (after the pension comparison).
void draw_net_pay_fields(TextScreen& s, const NetPayFormState& f);
