#pragma once
// The result screen of a case, its key dialogue and the result sheet.
#include <array>
#include <string>
#include <vector>

#include "netpay/result_sheet.h"
#include "screen/flow.h"
#include "screen/text_screen.h"

namespace program {
struct Program;
}  // namespace program
namespace ui {
struct Colours;
}  // namespace ui

namespace netpay_screens {

// A column of figures in one colour pair, the cursor hidden.
void draw_figures(ui::TextScreen& s, const netpay::FigureLayout& layout, const netpay::Figures& figures, ui::ColourPair c);

// The right half of the net pay screen in TitleColour, the case's figures from that gross wage.
void draw_result(ui::TextScreen& s, const ui::Colours& colours, const payroll::PayrollCase& c, double gross);

// The result key line, the key and what follows it (also the error handler's resume
// point after a printer fault).
ui::Entry result_key_dialogue(program::Program& p);

}  // namespace netpay_screens
