#pragma once
// Amounts as text, rounded as the printed result sheet and tables round them (BASIC's
// PRINT USING), and numbers as the settings file writes them.
#include <cmath>
#include <cstddef>
#include <cstdint>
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
// quick way is sure of PRINT USING's digits; false when only the digits can tell. Inline:
// a batch rounds every amount of every case by it.
inline bool quick_units(double v, int decimals, std::uint64_t& units) {
    static constexpr double kScale[] = {1, 10, 100, 1000};
    if (decimals < 0 || decimals > 3 || !std::isfinite(v) || (v == 0 && std::signbit(v))) return false;
    const double scaled = std::fabs(v) * kScale[decimals];
    // Away from a rounding tie, and small enough that sixteen significant digits reach
    // well past the last place, plain rounding gives PRINT USING's digits.
    if (!(scaled < 1e11)) return false;
    const auto whole = static_cast<std::uint64_t>(scaled);
    const double frac = scaled - static_cast<double>(whole);
    if (!(frac < 0.499 || frac > 0.501)) return false;
    units = whole + (frac > 0.5 ? 1 : 0);
    return true;
}

}  // namespace brixo95
