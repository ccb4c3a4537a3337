#pragma once
// The roundings of the 1995 program. INT rounds towards minus infinity.
#include <cmath>

namespace payroll::detail {

inline double INT(double x) { return std::floor(x); }

// Taxes: down to the pfennig.
inline double pfennig_down(double x) { return INT(100 * x) / 100; }

// Contributions: half up to the pfennig.
inline double pfennig_half_up(double x) { return INT(100 * (0.005 + x)) / 100; }

inline bool is_class_v_or_vi(double tax_class) { return tax_class == 5 || tax_class == 6; }

}  // namespace payroll::detail
