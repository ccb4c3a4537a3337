#pragma once
// Number formats shared by screen, printer and files: the core's amount masks, and the
// forms only the screens and printouts use.
#include <string>

#include "payroll/quick_masks.h"

namespace format {

using brixo95::append_mask;
using brixo95::append_mask_digits;
using brixo95::mask;
using brixo95::mask_digits;
using brixo95::mask_from_digits;
using brixo95::plain_number;
using brixo95::put_amount;
using brixo95::put_amounts;
using brixo95::put_mask;
using brixo95::quick_units;
using brixo95::settings_number;
using brixo95::sheet_amount;

// The general numeric form of a number written without a mask: a blank (or the minus
// sign) before the digits and a blank after them (" .5 ", "-1.5 ").
std::string general_number(double v);

// The mask as a screen field shows it: always exactly the mask's width, so a later value
// covers the earlier one whole; a value too wide for the field (or not a number) fills it
// with "*", which no amount can be mistaken for.
std::string screen_mask(double v, int int_chars, int decimals);
inline std::string screen_amount(double v) { return screen_mask(v, 7, 2); }
inline std::string amount(double v) { return mask(v, 7, 2); }

}  // namespace format
