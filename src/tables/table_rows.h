#pragma once
// Pieces of the printed tables that the tests and the benchmark reach directly.
#include <string>

namespace tables {

// The first wage tax bracket bound offset + n x step at or above `from`; the quotient is
// cut down to five decimals first, so a from amount a hair above a bound still starts there.
double first_bracket(double from, double offset, double step);

}  // namespace tables
