#pragma once
// The settings record under the name the calculation has always given it.
#include "settings.h"

namespace payroll {
using MasterData = brixo95::Settings;
}  // namespace payroll
