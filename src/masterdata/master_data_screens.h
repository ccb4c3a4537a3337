#pragma once
#include "screen/flow.h"

namespace program {
struct Program;
}  // namespace program

namespace masterdata {

// "Stammdatenerfassung": the three settings pages and the save question.
ui::Entry run_master_data_screens(program::Program& p);

}  // namespace masterdata
