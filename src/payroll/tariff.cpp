// Einkommensteuertarif 1995.
#include "payroll/payroll.h"
#include "payroll/rounding.h"

namespace payroll {

using detail::INT;

TariffResult tariff_tax(const TariffInputs& in) {
    const double income = in.income, tariff_class = in.tariff_class;
    if (tariff_class == 0) return {0, 0};

    const bool halved = tariff_class == 3 || tariff_class == 5 || tariff_class == 6;
    const bool unstepped = tariff_class == 5 || tariff_class == 6;
    const double x = halved ? income / 2 : income;
    const double s = unstepped ? x : 54 * INT(x / 54);

    // The zone limits overlap by one DM and are tested on x in this order, so the later
    // zone wins inside an overlap; the formulas take the stepped s.
    double tax = 0;
    if (x < 5617) tax = 0;
    if (5616 < x && x < 8154) tax = INT(0.19 * s) - 1067;
    if (8153 < x && x < 120042) {
        const double y = (s - 8100) / 10000;
        const double p = INT(151.94 * y * 1000) / 1000;
        tax = INT((p + 1900) * y + 472);
    }
    if (x >= 120042) tax = INT(0.53 * s) - 22842;

    if (halved) tax = 2 * tax;
    if (tax < 0) tax = 0;
    return {tax, s};
}

}  // namespace payroll
