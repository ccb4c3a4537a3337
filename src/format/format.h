#pragma once
// The number forms only the screens and printouts use, built on the core's amount masks
// (payroll/amount_text.h), which every face calls by their own names.
#include <string>

#include "payroll/amount_text.h"

namespace format {

// The general numeric form of a number written without a mask: a blank (or the minus
// sign) before the digits and a blank after them (" .5 ", "-1.5 ").
std::string general_number(double v);

// The mask as a screen field shows it: always exactly the mask's width, so a later value
// covers the earlier one whole; a value too wide for the field (or not a number) fills it
// with "*", which no amount can be mistaken for.
std::string screen_mask(double v, int int_chars, int decimals);
inline std::string screen_amount(double v) { return screen_mask(v, 7, 2); }
inline std::string amount(double v) { return brixo95::mask(v, 7, 2); }

}  // namespace format
