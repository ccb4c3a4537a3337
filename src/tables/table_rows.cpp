#include "tables/table_rows.h"

#include <cmath>

namespace tables {

double first_bracket(double from, double offset, double step) {
    double k = (from - offset) / step;
    k = std::floor(100000 * k) / 100000;
    if (k == std::floor(k)) return offset + step * k;
    return offset + step * (std::floor(k) + 1);
}

}  // namespace tables
