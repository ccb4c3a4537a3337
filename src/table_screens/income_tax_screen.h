#pragma once
#include "screen/flow.h"

namespace program {
struct Program;
}  // namespace program

namespace table_screens {

// "Einkommensteuer": income tax and surcharge of a taxable income, ten lines a screen.
ui::Entry run_income_tax_screen(program::Program& p);

}  // namespace table_screens
