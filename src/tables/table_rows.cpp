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

void append_mask(std::string& out, double v, int int_chars, int decimals) {
    static constexpr double kScale[] = {1, 10, 100, 1000};
    static constexpr std::uint64_t kUnit[] = {1, 10, 100, 1000};
    const int width = int_chars + (decimals > 0 ? decimals + 1 : 0);
    if (decimals >= 0 && decimals <= 3 && std::isfinite(v) && !(v == 0 && std::signbit(v))) {
        const double scaled = std::fabs(v) * kScale[decimals];
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        // Away from a rounding tie, and small enough that sixteen significant digits
        // reach well past the last place, plain rounding gives PRINT USING's digits.
        if (scaled < 1e11 && std::fabs(frac - 0.5) > 1e-3) {
            const std::uint64_t units = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
            if (!(v < 0 && units == 0)) {  // "-0.00" is left to the general mask
                char buf[32];
                char* end = buf + sizeof buf;
                char* p = end;
                std::uint64_t int_part = units / kUnit[decimals];
                std::uint64_t dec_part = units % kUnit[decimals];
                for (int i = 0; i < decimals; ++i) {
                    *--p = static_cast<char>('0' + dec_part % 10);
                    dec_part /= 10;
                }
                if (decimals > 0) *--p = '.';
                do {
                    *--p = static_cast<char>('0' + int_part % 10);
                    int_part /= 10;
                } while (int_part != 0);
                if (v < 0) *--p = '-';
                const int n = static_cast<int>(end - p);
                if (n <= width) {
                    out.append(static_cast<std::size_t>(width - n), ' ');
                    out.append(p, static_cast<std::size_t>(n));
                    return;
                }
            }
        }
    }
    out += fmt::mask(v, int_chars, decimals);
}

}  // namespace tables
