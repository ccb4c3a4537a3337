#pragma once
// The roundings of the 1995 program. INT rounds towards minus infinity.
#include <cmath>

namespace payroll::detail {

// The same as std::floor for every double, sign of zero included, by the integer
// conversion where the value has a fraction at all: without SSE 4.1's rounding instruction
// this is a good deal quicker than the compiler's own floor, and the tables call it often.
inline double INT(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::floor(x);  // 2^52: whole already, or not finite
    double t = static_cast<double>(static_cast<long long>(x));
    if (t > x) t -= 1;
    return std::copysign(t, x);  // floor(-0.0) is -0.0
}

// Taxes: down to the pfennig.
inline double pfennig_down(double x) { return INT(100 * x) / 100; }

// Contributions: half up to the pfennig.
inline double pfennig_half_up(double x) { return INT(100 * (0.005 + x)) / 100; }

inline bool is_class_v_or_vi(double tax_class) { return tax_class == 5 || tax_class == 6; }

}  // namespace payroll::detail
