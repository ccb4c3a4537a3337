#pragma once
// Number formats shared by screen, printer and files.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fmt {

// Decimal form as the settings file writes numbers: rounded to 16 significant digits,
// trailing zeros and a bare point dropped, no zero before the point of a value below 1
// (.5, -1.5, 13.4), no blanks.
std::string plain_number(double v);

// The general numeric form of a number written without a mask: a blank (or the minus
// sign) before the digits and a blank after them (" .5 ", "-1.5 ").
std::string general_number(double v);

// PRINT USING masks of "#" with optional ".##": int_chars positions before the point
// (including a minus sign), `decimals` after it. Right-aligned, rounded; a value too wide
// for the mask is written in full with a leading "%". A value that rounds to zero is the
// mask's zero without a sign.
// "#######.##" is mask(v, 7, 2), written amount(v).
std::string mask(double v, int int_chars, int decimals);
// The mask as a screen field shows it: always exactly the mask's width, so a later value
// covers the earlier one whole; a value too wide for the field (or not a number) fills it
// with "*", which no amount can be mistaken for.
std::string screen_mask(double v, int int_chars, int decimals);
inline std::string screen_amount(double v) { return screen_mask(v, 7, 2); }
inline std::string amount(double v) { return mask(v, 7, 2); }
// The digits of the printed mask with `decimals` places, without its padding ("2364.63",
// "-200.00", "5616"), as amounts leave the program in text; an amount too wide for the
// printed mask keeps all its digits.
std::string mask_digits(double v, int decimals);
// The result sheet's amounts: two decimals.
inline std::string sheet_amount(double v) { return mask_digits(v, 2); }
// The same text appended to `out`, the way printed tables write millions of amounts.
void append_mask(std::string& out, double v, int int_chars, int decimals);
// The same text written over exactly the mask's width at `out`, when the quick way is sure
// of PRINT USING's digits (every everyday amount); false where mask() has to be asked.
bool put_mask(char* out, double v, int int_chars, int decimals);
// put_mask(out, v, 7, 2), the amount of the printed tables and sheets, the quick way.
bool put_amount(char* out, double v);
// put_amount of each of `count` values at out + its offset; false when one of them needs
// mask() (the ones before it written).
bool put_amounts(char* out, const double* values, const std::uint16_t* offsets, std::size_t count);
// The digits and sign such a mask shows with `decimals` places, without the blanks before
// them and however many places the amount has before the point: "2364.63", "-200.00".
void append_mask_digits(std::string& out, double v, int decimals);
// The same text by way of the value's sixteen significant digits, which is how every
// amount is written where the quick way cannot be sure of PRINT USING's digits.
std::string mask_from_digits(double v, int int_chars, int decimals);
// |v| in units of its last decimal place (0 to 3 decimals) as the masks round it, when the
// quick way is sure of PRINT USING's digits; false when only the digits can tell.
bool quick_units(double v, int decimals, std::uint64_t& units);

}  // namespace fmt
