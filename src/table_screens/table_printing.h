#pragma once
#include "screen/flow.h"

struct Program;

// "Tabellen drucken", from one of its entry points (TablePrinting, TablePrintEnd,
// TablePrintAfterEject).
ui::Entry run_table_printing(Program& p, ui::Entry entry);
