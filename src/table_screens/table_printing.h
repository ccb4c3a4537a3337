#pragma once
#include "screen/flow.h"

namespace program {
struct Program;
}  // namespace program

namespace table_screens {

// "Tabellen drucken", from one of its entry points (TablePrinting, TablePrintEnd,
// TablePrintAfterEject).
ui::Entry run_table_printing(program::Program& p, ui::Entry entry);

}  // namespace table_screens
