// Solidaritätszuschlag and Kirchensteuer.
#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"

namespace payroll {

using namespace detail;
using namespace law;

// Wage tax and limit must cover the same stretch of time, so the limit of one day or week is
// multiplied by period_count. Above it the smaller of two figures counts: the full rate on the
// whole tax, or the phase-in rate on the excess alone. A tax exactly at the limit gives 0.
double solidarity_surcharge(const SurchargeInputs& in) {
    const double tax = in.wage_tax;
    const PayPeriodRules& rules = rules_of(in.pay_period);
    double limit = in.tax_class == 3 ? rules.surcharge_limit_class_iii : rules.surcharge_limit;
    if (rules.per_day_or_week) limit = limit * in.period_count;

    double s = 0;
    if (tax > limit) s = kSurchargeRate * tax;
    double excess = tax - limit;
    if (excess < 0) excess = 0;
    if (kSurchargePhaseInRate * excess < s) s = kSurchargePhaseInRate * excess;  // phase-in above the limit
    return pfennig_down(s);
}

// Needs c.wage_tax to be set already. Classes V and VI get no child reduction. A reduction larger
// than the wage tax makes the base negative, which ends as 0.
void church_tax_step(PayrollCase& c, const MasterData& m) {
    c.church_child_reduction = 0;
    if (c.church_taxable == 0) {
        c.church_tax = 0;
        return;
    }
    if (!is_class_v_or_vi(c.tax_class)) {
        const PayPeriodRules& rules = rules_of(pay_period_of(c.pay_period_table));
        double reduction = rules.church_child_reduction * c.child_allowances;
        if (rules.per_day_or_week) reduction = reduction * c.period_count;
        if (c.tax_class == 4) reduction = reduction / kChurchChildReductionClassIVDivisor;
        c.church_child_reduction = pfennig_down(reduction);
    }
    c.church_tax = pfennig_down(m.church_tax_rate * (c.wage_tax - c.church_child_reduction) * kChurchTaxPercent);
    // A zero rate times a negative base leaves -0, which the amount mask would show as -0.00.
    if (c.church_tax <= 0) c.church_tax = 0;
}

}  // namespace payroll
