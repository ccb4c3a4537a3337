#pragma once
#include "screen/flow.h"

struct Program;

// "Einkommensteuer": income tax and surcharge of a taxable income, ten lines a screen.
ui::Entry run_income_tax_screen(Program& p);
