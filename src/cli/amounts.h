#pragma once
// Amounts as they leave the command line: two decimals, rounded exactly as the printed
// result sheet rounds them, never as raw binary doubles.
#include <string>
#include <string_view>

namespace cli {

// The digits of the sheet's amount mask without its padding ("2364.63", "-200.00"); an
// amount too wide for the mask keeps all its digits.
std::string sheet_amount(double v);

// A two-decimal DM text converted to euro: the pfennig amount divided by 1.95583 and
// rounded half up to the cent (away from zero for negative amounts), all in integers.
std::string euro_amount(std::string_view dm);

}  // namespace cli
