#pragma once
// Pieces of the printed tables that the tests and the benchmark reach directly.
#include <string>

namespace tables {

// The first wage tax bracket bound offset + n x step at or above `from`; the quotient is
// cut down to five decimals first, so a from amount a hair above a bound still starts there.
double first_bracket(double from, double offset, double step);

// Appends v in the PRINT USING mask of `int_chars` "#" before the point and `decimals`
// after it: the same text as fmt::mask, without its cost for the everyday amounts (a
// table of 222,000 rows formats six million of them).
void append_mask(std::string& out, double v, int int_chars, int decimals);

}  // namespace tables
