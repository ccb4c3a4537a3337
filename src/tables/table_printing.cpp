/*
 * Answers every entry point with the main menu's top, printing nothing.
 */
#include "tables/table_printing.h"

Entry run_table_printing(Program&, Entry) { return Entry::MainMenuTop; }
