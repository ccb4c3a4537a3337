#pragma once
#include "screen/flow.h"

struct Program;

// "Stammdatenerfassung": the three settings pages and the save question.
ui::Entry run_master_data_screens(Program& p);
