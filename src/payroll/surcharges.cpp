// Solidaritätszuschlag and Kirchensteuer.
#include "payroll/payroll.h"
#include "payroll/rounding.h"

namespace payroll {

using namespace detail;

double solidarity_surcharge_of(double tax, double tax_class, double pay_period, double count) {
    // Freigrenze of the pay period.
    const bool class_iii = tax_class == 3;
    double limit = 0;
    if (pay_period == month) limit = class_iii ? 222 : 111;
    else if (pay_period == day) limit = (class_iii ? 7.40 : 3.70) * count;
    else if (pay_period == week) limit = (class_iii ? 51.80 : 25.90) * count;
    else if (pay_period == year) limit = class_iii ? 2664 : 1332;

    double s = 0;
    if (tax > limit) s = 0.0750000001 * tax;
    double excess = tax - limit;
    if (excess < 0) excess = 0;
    if (0.2 * excess < s) s = 0.2 * excess;  // phase-in above the limit
    return pfennig_down(s);
}

void church_tax_step(PayrollCase& c, const MasterData& m) {
    c.church_child_reduction = 0;
    if (c.church_taxable == 0) {
        c.church_tax = 0;
        return;
    }
    if (!is_class_v_or_vi(c.tax_class)) {
        double reduction = 0;
        const double period = c.pay_period_table;
        if (period == month) reduction = 25 * c.child_allowances;
        else if (period == day) reduction = 0.83 * c.child_allowances * c.period_count;
        else if (period == week) reduction = 5.83 * c.child_allowances * c.period_count;
        else if (period == year) reduction = 300 * c.child_allowances;
        if (c.tax_class == 4) reduction = reduction / 2;
        c.church_child_reduction = pfennig_down(reduction);
    }
    c.church_tax = pfennig_down(m.church_tax_rate * (c.wage_tax - c.church_child_reduction) * 0.0100000001);
    // A zero rate times a negative base leaves -0, which the amount mask would show as -0.00.
    if (c.church_tax <= 0) c.church_tax = 0;
}

}  // namespace payroll
