#include "masterdata/master_data_screens.h"

Entry run_master_data_screens(Program&) { return Entry::MainMenuTop; }
