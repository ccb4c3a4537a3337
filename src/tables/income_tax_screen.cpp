/*
 * Returns to the top of the main menu at once, drawing nothing.
 */
#include "tables/income_tax_screen.h"

Entry run_income_tax_screen(Program&) { return Entry::MainMenuTop; }
