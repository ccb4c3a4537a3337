// Einkommensteuertarif 1995.
#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"

namespace payroll {

using detail::INT;
using namespace law;

TariffResult tariff_tax(const TariffInputs& in) {
    const double income = in.income, tariff_class = in.tariff_class;
    if (tariff_class == 0) return {0, 0};

    const bool halved = tariff_class == 3 || tariff_class == 5 || tariff_class == 6;
    const bool unstepped = tariff_class == 5 || tariff_class == 6;
    const double x = halved ? income / kSplittingFactor : income;
    const double s = unstepped ? x : kTariffStep * INT(x / kTariffStep);

    // The zone limits overlap by one DM and are tested on x in this order, so the later
    // zone wins inside an overlap; the formulas take the stepped s.
    double tax = 0;
    if (x < kLowerZoneFrom) tax = 0;
    if (kZeroZoneTo < x && x < kProgressiveZoneFrom) tax = INT(kLowerZoneRate * s) - kLowerZoneDeduction;
    if (kLowerZoneTo < x && x < kUpperZoneFrom) {
        const double y = (s - kProgressiveBase) / kProgressiveScale;
        const double p = INT(kProgressiveQuadratic * y * kProgressiveDecimals) / kProgressiveDecimals;
        tax = INT((p + kProgressiveLinear) * y + kProgressiveConstant);
    }
    if (x >= kUpperZoneFrom) tax = INT(kUpperZoneRate * s) - kUpperZoneDeduction;

    if (halved) tax = kSplittingFactor * tax;
    if (tax < 0) tax = 0;
    return {tax, s};
}

}  // namespace payroll
