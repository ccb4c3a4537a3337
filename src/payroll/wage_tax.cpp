// Lohnsteuer 1995 of one pay period.
#include <algorithm>

#include "payroll/payroll.h"
#include "payroll/rounding.h"

namespace payroll {

using namespace detail;

namespace {

// 40 % of an amount, rounded down to the pfennig after a small lift.
double forty_percent(double amount) { return INT(100 * (0.4 * amount + 0.009)) / 100; }

double vorsorgepauschale(double w, double tax_class, double table_kind) {
    if (is_class_v_or_vi(tax_class)) return 0;
    const bool class_iii = tax_class == 3;
    if (table_kind == 1 || table_kind == 3) {
        double r = (class_iii ? 12000 : 6000) - 0.16 * w;  // Vorwegabzug
        if (r < 0) r = 0;
        const double g = 0.18 * w;
        double x = g - r;
        if (x < 0) x = 0;
        const double part1 = std::min(r, g);
        const double part2 = std::min(class_iii ? 5220.0 : 2610.0, x);
        double y = x - (class_iii ? 5220 : 2610);
        if (y < 0) y = 0;
        const double part3 = std::min(y / 2, class_iii ? 2610.0 : 1305.0);
        const double v = part1 + part2 + part3;
        return 54 * INT(v / 54);
    }
    if (table_kind == 2 || table_kind == 4) {
        const double h = 0.09 * w;
        const double v = 2 * std::min(h, class_iii ? 2000.0 : 1000.0);
        return 54 * INT(v / 54);
    }
    return 0;
}

}  // namespace

double table_step_top(double amount, double offset, double step) {
    double k = (amount - offset) / step;
    k = INT(100000 * k) / 100000;
    if (k == INT(k)) return offset + step * k;
    return offset + step * (INT(k) + 1);
}

WageTaxInputs wage_tax_inputs_of(const PayrollCase& c) {
    return {c.taxable_wage, c.tax_class,        c.table_kind,         pay_period_of(c.pay_period_table),
            c.period_count, c.child_allowances, c.tax_free_allowance, c.age_relief,
            c.pension_payments};
}

double annual_wage_tax(const WageTaxInputs& in, bool without_age_allowances) {
    const double n = in.period_count == 0 ? 1 : in.period_count;
    const double tax_class = in.tax_class, child_allowances = in.child_allowances;
    const PayPeriodRules& rules = rules_of(in.pay_period);

    double w = 0;  // yearly wage
    double p = 0;  // yearly pension payments
    if (in.pay_period == PayPeriod::month) {
        w = kMonthsPerYear * ((0.01 + in.wage) - in.tax_free_allowance);
        p = kMonthsPerYear * in.pension_payments;
    } else if (rules.per_day_or_week) {
        w = kDaysPerYear * ((0.01 + in.wage / n) - in.tax_free_allowance) / rules.days;
        p = (in.pension_payments / n) * kDaysPerYear / rules.days;
    } else if (in.pay_period == PayPeriod::year) {
        w = in.wage - in.tax_free_allowance;
        p = in.pension_payments;
    }

    // Versorgungs-Freibetrag
    double f = forty_percent(p);
    if (f > w) f = w;
    if (f > kPensionAllowanceCap) f = kPensionAllowanceCap;
    if (f < 0) f = 0;

    // Altersentlastungsbetrag
    double a = 0;
    if (in.age_relief == 1) {
        double b = w - p;
        if (b < 0) b = 0;
        a = forty_percent(b);
        if (a > kAgeReliefCap) a = kAgeReliefCap;
    }

    if (!without_age_allowances) w = w - f - a;
    w = stepped_yearly_wage(w);

    const double pauschbetrag = tax_class == 6 ? 0 : 2000;
    const double sonderausgaben = tax_class == 3 ? 216 : is_class_v_or_vi(tax_class) ? 0 : 108;
    const double vorsorge = vorsorgepauschale(w, tax_class, in.table_kind);
    const double haushalt = tax_class == 2 ? 5616 : 0;
    const double kinder = tax_class == 4           ? 2052 * child_allowances
                          : is_class_v_or_vi(tax_class) ? 0
                                                  : 4104 * child_allowances;
    const double class_vi_deduction = tax_class == 6 ? 2 : 0;

    double z = w - pauschbetrag - sonderausgaben - vorsorge - haushalt - kinder - class_vi_deduction;
    if (z < 0) z = 0;

    double t = tariff_tax(z, tax_class).tax;

    if (is_class_v_or_vi(tax_class)) {
        double z54 = 54 * INT(z / 54);
        double t53 = 0;
        if (z54 > 60048) {
            t53 = INT(0.53 * (z54 - 60048));
            z54 = 60048;
        }
        const double d = tariff_tax(2.5 * z54, tax_class).tax - tariff_tax(1.5 * z54, tax_class).tax;
        const double m = INT(0.19 * z54);
        t = t53 + std::max(d, m);
    }
    return t;
}

double period_wage_tax(const WageTaxInputs& in) {
    double t0 = annual_wage_tax(in, false);

    // Low-tax relief; table kinds 3 and 4 go without it.
    const double tax_class = in.tax_class;
    if ((in.table_kind == 1 || in.table_kind == 2) && tax_class < 5) {
        const double lower = tax_class == 3 ? 2270 : 1135;
        const double upper = tax_class == 3 ? 3784 : 1892;
        if (t0 < upper) {
            const double t1 = annual_wage_tax(in, true);
            double r = 2.5 * (t1 - lower);
            if (r < 0) r = 0;
            const double cap = t1 > r ? r : t1;
            if (t0 > cap) t0 = cap;
        }
    }

    // Days and weeks: one day's or week's tax is cut to the pfennig, then multiplied.
    const PayPeriodRules& rules = rules_of(in.pay_period);
    if (in.pay_period == PayPeriod::month) return pfennig_down(t0 / kMonthsPerYear);
    if (rules.per_day_or_week) return in.period_count * pfennig_down((rules.days * t0) * kDayShareOfYear);
    if (in.pay_period == PayPeriod::year) return t0;
    return 0;
}

}  // namespace payroll
