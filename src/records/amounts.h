#pragma once
// Amounts as they leave the command line: rounded exactly as the printed result sheet and
// tables round them, never as raw binary doubles.
#include <cstdint>
#include <string>
#include <string_view>

#include "payroll/amount_text.h"

namespace records {

// The digits of the printed masks without their padding, shared with the Python module.
using brixo95::mask_digits;
using brixo95::sheet_amount;

// A two-decimal text in pfennig, and back.
std::int64_t pfennig_of(std::string_view amount);
std::string amount_of_pfennig(std::int64_t pfennig);

// A two-decimal DM text converted to euro: the pfennig amount divided by 1.95583 and
// rounded half up to the cent (away from zero for negative amounts), all in integers.
std::string euro_amount(std::string_view dm);

}  // namespace records
