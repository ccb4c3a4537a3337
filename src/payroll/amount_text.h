#pragma once
// Amounts as text, rounded as the printed result sheet and tables round them (BASIC's
// PRINT USING), and numbers as the settings file writes them.
#include <string>

#include "export.h"

namespace brixo95 {

// A number written without a mask: the shortest decimal text that reads back as the same
// double (64.26, not 64.26000000000001), trailing zeros and a bare point dropped, no zero
// before the point of a value below 1 (.5, -1.5, 13.4), no blanks; beyond 1E+16 and below
// 1E-17 as d.dddE+XX.
BRIXO95_API std::string plain_number(double v);

// The same form as the settings file writes numbers: rounded to 16 significant digits
// (64.26000000000001).
BRIXO95_API std::string settings_number(double v);

// The width of a mask of int_chars places before the point and `decimals` after it.
constexpr int mask_width(int int_chars, int decimals) { return int_chars + (decimals > 0 ? decimals + 1 : 0); }

// PRINT USING masks of "#" with optional ".##": int_chars positions before the point
// (including a minus sign), `decimals` after it. Right-aligned, rounded; a value too wide
// for the mask is written in full with a leading "%". A value that rounds to zero is the
// mask's zero without a sign.
// "#######.##" is mask(v, 7, 2).
BRIXO95_API std::string mask(double v, int int_chars, int decimals);

// The digits of the printed mask with `decimals` places, without its padding ("2364.63",
// "-200.00", "5616"), as amounts leave the program in text; an amount too wide for the
// printed mask keeps all its digits.
BRIXO95_API std::string mask_digits(double v, int decimals);

// An amount of the result sheet as text: two decimals ("2364.63").
BRIXO95_API std::string sheet_amount(double v);

}  // namespace brixo95
