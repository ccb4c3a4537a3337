#pragma once
// The masks of amount_text.h the quick way, for the printed tables' millions of amounts:
// the same digits as mask(), written without building a string where that is sure.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "amount_text.h"

namespace brixo95 {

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
