#pragma once
// The result screen of a case, its key dialogue and the result sheet.
#include <array>
#include <string>
#include <vector>

#include "netpay/result_sheet.h"
#include "screen/flow.h"
#include "screen/text_screen.h"

struct Colours;
struct Program;

// A column of figures in one colour pair, the cursor hidden.
void draw_figures(TextScreen& s, const FigureLayout& layout, const Figures& figures, ColourPair c);

// The right half of the net pay screen in TitleColour, the case's figures from that gross wage.
void draw_result(TextScreen& s, const Colours& colours, const payroll::PayrollCase& c, double gross);

// The result key line, the key and what follows it (also the error handler's resume
// point after a printer fault).
Entry result_key_dialogue(Program& p);
