/*
 * Turns numbers into text the way BASIC shows them, either at natural length or right-aligned in a
 * fixed mask. Both ways normally print the value with %.15e first and then work on its 16 decimal
 * digits as text, which keeps binary noise out of the result. The free form drops trailing zeros;
 * the mask rounds half up, then pads to its width or flags an overflow.
 */
#include "screen/format.h"

#include <cmath>
#include <cstdio>

namespace fmt {

// 1234.5 gives digits 12345 and exponent 3, so four digits stand before the point; 0.05 has
// exponent -2 and becomes .05, without a leading zero.
std::string plain_number(double v) {
    if (v == 0 || !std::isfinite(v)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", v);  // 16 significant digits
    // Parse mantissa digits and exponent from d.ddddddddddddddde±XX.
    std::string s(buf);
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    auto epos = s.find('e');
    int exponent = std::stoi(s.substr(epos + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent >= 16 || exponent < -17) {  // beyond what the screens can enter
        std::snprintf(buf, sizeof buf, "%.15G", v);
        return buf;
    }
    if (exponent < 0) {
        out = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= int_len) {
            out = digits + std::string(int_len - digits.size(), '0');
        } else {
            out = digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return negative ? "-" + out : out;
}

std::string general_number(double v) {
    std::string s = plain_number(v);
    return (s[0] == '-' ? s : " " + s) + " ";
}

namespace {

// |v| rounded half up to `decimals` places, from its 16 significant digits as BASIC's
// PRINT USING does: 1.725 (a trifle below in binary) shows as 1.73, not 1.72.
std::string fixed_half_up(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(v));
    const std::string s(buf);
    const std::string digits = s.substr(0, 1) + s.substr(2, 15);
    const int int_digits = std::stoi(s.substr(s.find('e') + 1)) + 1;
    // Counted from the first significant digit: 1.725 at two places keeps 3, and the 5 that
    // follows lifts 172 to 173. For 0.0004 it is -1, so nothing is kept and the result is 0.00.
    const int keep = int_digits + decimals;  // significant digits that stay
    std::string kept;
    if (keep >= 16) {
        kept = digits + std::string(static_cast<std::size_t>(keep - 16), '0');
    } else if (keep >= 0) {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            // Nines carry to the left: 9.995 goes from 999 to 000 and gains a leading 1, giving
            // 10.00. With nothing kept, 0.005 becomes a lone 1, padded below to 0.01.
            int i = keep - 1;
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) ++kept[static_cast<std::size_t>(i)];
            else kept.insert(0, "1");
        }
    }
    // kept now holds the value in units of the last decimal place.
    const std::size_t places = static_cast<std::size_t>(decimals);
    if (kept.size() < places + 1) kept.insert(0, places + 1 - kept.size(), '0');
    std::string out = kept.substr(0, kept.size() - places);
    if (decimals > 0) out += "." + kept.substr(kept.size() - places);
    return out;
}

}  // namespace

std::string mask(double v, int int_chars, int decimals) {
    std::string s;
    if (v == 0 || !std::isfinite(v)) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        s = buf;
    } else {
        s = (v < 0 ? "-" : "") + fixed_half_up(v, decimals);
    }
    int width = int_chars + (decimals > 0 ? decimals + 1 : 0);
    // A text too wide is shown whole behind a % and is then longer than the field: 1000 with 3 and
    // 2 gives %1000.00. A minus sign takes one of the int_chars.
    if (static_cast<int>(s.size()) > width) return "%" + s;
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

}  // namespace fmt
