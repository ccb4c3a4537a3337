#pragma once
// Pieces of the printed tables that the tests and the benchmark reach directly.
#include "payroll/payroll.h"

namespace tables {

// The first wage tax bracket bound offset + n x step at or above `from` (a from amount a
// hair above a bound still starts there).
inline double first_bracket(double from, double offset, double step) {
    return payroll::table_step_top(from, offset, step);
}

}  // namespace tables
