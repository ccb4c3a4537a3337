#pragma once
// Amounts as they leave the command line: rounded exactly as the printed result sheet and
// tables round them, never as raw binary doubles.
#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// The digits of the printed mask with `decimals` places, without its padding ("2364.63",
// "-200.00", "5616"); an amount too wide for the printed mask keeps all its digits.
// (fmt::append_mask_digits writes the same into a text.)
std::string mask_digits(double v, int decimals);

// The sheet's amounts: two decimals.
inline std::string sheet_amount(double v) { return mask_digits(v, 2); }

// A two-decimal text in pfennig, and back.
std::int64_t pfennig_of(std::string_view amount);
std::string amount_of_pfennig(std::int64_t pfennig);

// A two-decimal DM text converted to euro: the pfennig amount divided by 1.95583 and
// rounded half up to the cent (away from zero for negative amounts), all in integers.
std::string euro_amount(std::string_view dm);

}  // namespace cli
