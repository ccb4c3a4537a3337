#include "tables/table_rows.h"

#include <cmath>
#include <cstdint>

#include "screen/format.h"

namespace tables {

double first_bracket(double from, double offset, double step) {
    double k = (from - offset) / step;
    k = std::floor(100000 * k) / 100000;
    if (k == std::floor(k)) return offset + step * k;
    return offset + step * (std::floor(k) + 1);
}

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Whole digits of u written right to left ending at `end`, two at a time.
template <class U>
char* whole_digits(char* end, U u) {
    char* p = end;
    while (u >= 100) {
        const unsigned pair = static_cast<unsigned>(u % 100);
        u /= 100;
        *--p = kPairs[2 * pair + 1];
        *--p = kPairs[2 * pair];
    }
    if (u >= 10) {
        *--p = kPairs[2 * u + 1];
        *--p = kPairs[2 * u];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    return p;
}

// The digits of units (the value in its last decimal place) written right to left ending
// at `end`; returns the first character written.
template <int Decimals, class U>
char* digits_before(char* end, U units, bool negative) {
    char* p = end;
    if constexpr (Decimals > 0) {
        for (int i = 0; i < Decimals; ++i) {
            *--p = static_cast<char>('0' + units % 10);
            units /= 10;
        }
        *--p = '.';
    }
    p = whole_digits(p, units);
    if (negative) *--p = '-';
    return p;
}

template <int Decimals>
char* digits_before(char* end, std::uint64_t units, bool negative) {
    // Most amounts fit 32 bits, whose divisions are cheaper.
    if (units <= 0xFFFFFFFFu) return digits_before<Decimals>(end, static_cast<std::uint32_t>(units), negative);
    return digits_before<Decimals, std::uint64_t>(end, units, negative);
}

}  // namespace

void append_mask(std::string& out, double v, int int_chars, int decimals) {
    static constexpr double kScale[] = {1, 10, 100, 1000};
    const int width = int_chars + (decimals > 0 ? decimals + 1 : 0);
    if (decimals >= 0 && decimals <= 3 && width <= 30 && std::isfinite(v) && !(v == 0 && std::signbit(v))) {
        const double scaled = std::fabs(v) * kScale[decimals];
        // Away from a rounding tie, and small enough that sixteen significant digits
        // reach well past the last place, plain rounding gives PRINT USING's digits.
        if (scaled < 1e11) {
            const auto whole = static_cast<std::uint64_t>(scaled);
            const double frac = scaled - static_cast<double>(whole);
            if (frac < 0.499 || frac > 0.501) {
                const std::uint64_t units = whole + (frac > 0.5 ? 1 : 0);
                if (!(v < 0 && units == 0)) {  // "-0.00" is left to the general mask
                    char buf[32];
                    char* end = buf + sizeof buf;
                    char* p = nullptr;
                    switch (decimals) {
                        case 0: p = digits_before<0>(end, units, v < 0); break;
                        case 1: p = digits_before<1>(end, units, v < 0); break;
                        case 2: p = digits_before<2>(end, units, v < 0); break;
                        default: p = digits_before<3>(end, units, v < 0); break;
                    }
                    const int n = static_cast<int>(end - p);
                    if (n <= width) {
                        while (p > end - width) *--p = ' ';
                        out.append(p, static_cast<std::size_t>(width));
                        return;
                    }
                }
            }
        }
    }
    out += fmt::mask(v, int_chars, decimals);
}

}  // namespace tables
