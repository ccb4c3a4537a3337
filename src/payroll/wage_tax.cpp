// Lohnsteuer 1995 of one pay period.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"

namespace payroll {

using namespace detail;
using namespace law;

namespace {

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// 40 % of an amount, rounded down to the pfennig after a small lift.
double forty_percent(double rate, double amount) { return INT(100 * (rate * amount + kFortyPercentLift)) / 100; }

double vorsorgepauschale(double w, double tax_class, double table_kind) {
    if (is_class_v_or_vi(tax_class)) return 0;
    const bool class_iii = tax_class == 3;
    if (table_kind == 1 || table_kind == 3) {
        double r = (class_iii ? kVorwegabzugClassIII : kVorwegabzug) - kVorwegabzugReduction * w;
        if (r < 0) r = 0;
        const double g = kVorsorgeRate * w;
        double x = g - r;
        if (x < 0) x = 0;
        const double part1 = std::min(r, g);
        const double part2 = std::min(class_iii ? kGrundhoechstbetragClassIII : kGrundhoechstbetrag, x);
        double y = x - (class_iii ? kGrundhoechstbetragClassIII : kGrundhoechstbetrag);
        if (y < 0) y = 0;
        const double part3 = std::min(y / kRestDivisor, class_iii ? kHalfRestCapClassIII : kHalfRestCap);
        const double v = part1 + part2 + part3;
        return kVorsorgeStep * INT(v / kVorsorgeStep);
    }
    if (table_kind == 2 || table_kind == 4) {
        const double h = kBesondereRate * w;
        const double v = kBesondereFactor * std::min(h, class_iii ? kBesondereCapClassIII : kBesondereCap);
        return kVorsorgeStep * INT(v / kVorsorgeStep);
    }
    return 0;
}

}  // namespace

double table_step_top(double amount, double offset, double step) {
    double k = (amount - offset) / step;
    k = INT(kWageStepDecimals * k) / kWageStepDecimals;
    if (k == INT(k)) return offset + step * k;
    return offset + step * (INT(k) + 1);
}

WageTaxInputs wage_tax_inputs_of(const PayrollCase& c) {
    return {c.taxable_wage, c.tax_class,        c.table_kind,         pay_period_of(c.pay_period_table),
            c.period_count, c.child_allowances, c.tax_free_allowance, c.age_relief,
            c.pension_payments};
}

namespace {

// The stepped yearly wage with the age allowances subtracted, and without them.
struct SteppedWages {
    double with_allowances;
    double without_allowances;
};

SteppedWages stepped_wages(const WageTaxInputs& in) {
    const double n = in.period_count == 0 ? 1 : in.period_count;
    const PayPeriodRules& rules = rules_of(in.pay_period);

    double w = 0;  // yearly wage
    double p = 0;  // yearly pension payments
    if (in.pay_period == PayPeriod::month) {
        w = kMonthsPerYear * ((kPeriodWageLift + in.wage) - in.tax_free_allowance);
        p = kMonthsPerYear * in.pension_payments;
    } else if (rules.per_day_or_week) {
        w = kDaysPerYear * ((kPeriodWageLift + in.wage / n) - in.tax_free_allowance) / rules.days;
        p = (in.pension_payments / n) * kDaysPerYear / rules.days;
    } else if (in.pay_period == PayPeriod::year) {
        w = in.wage - in.tax_free_allowance;
        p = in.pension_payments;
    }

    // Versorgungs-Freibetrag
    double f = forty_percent(kPensionAllowanceRate, p);
    if (f > w) f = w;
    if (f > kPensionAllowanceCap) f = kPensionAllowanceCap;
    if (f < 0) f = 0;

    // Altersentlastungsbetrag
    double a = 0;
    if (in.age_relief == 1) {
        double b = w - p;
        if (b < 0) b = 0;
        a = forty_percent(kAgeReliefRate, b);
        if (a > kAgeReliefCap) a = kAgeReliefCap;
    }

    // Without allowances to subtract both wages are the same bits: stepped once.
    const double less = w - f - a;
    const double stepped = stepped_yearly_wage(less);
    return {stepped, same_bits(less, w) ? stepped : stepped_yearly_wage(w)};
}

// The stepped yearly wage less the flat deductions of the class (all but the children's).
double less_class_deductions(double w, double tax_class, double table_kind) {
    const double pauschbetrag = tax_class == 6 ? 0 : kArbeitnehmerPauschbetrag;
    const double sonderausgaben = tax_class == 3                 ? kSonderausgabenPauschbetragClassIII
                                  : is_class_v_or_vi(tax_class) ? 0
                                                                : kSonderausgabenPauschbetrag;
    const double vorsorge = vorsorgepauschale(w, tax_class, table_kind);
    const double haushalt = tax_class == 2 ? kHaushaltsfreibetrag : 0;
    return w - pauschbetrag - sonderausgaben - vorsorge - haushalt;
}

// The taxable income: the children's allowances and the class VI deduction off as well.
double taxable_income(double less_deductions, double tax_class, double child_allowances) {
    const double kinder = tax_class == 4                 ? kKinderfreibetragClassIV * child_allowances
                          : is_class_v_or_vi(tax_class) ? 0
                                                        : kKinderfreibetrag * child_allowances;
    const double class_vi_deduction = tax_class == 6 ? kClassVIDeduction : 0;
    double z = less_deductions - kinder - class_vi_deduction;
    if (z < 0) z = 0;
    return z;
}

double yearly_tax(double z, double tax_class) {
    double t = tariff_tax(z, tax_class).tax;

    if (is_class_v_or_vi(tax_class)) {
        double z54 = kClassVviStep * INT(z / kClassVviStep);
        double t53 = 0;
        if (z54 > kClassVviCap) {
            t53 = INT(kClassVviTopRate * (z54 - kClassVviCap));
            z54 = kClassVviCap;
        }
        const double d = tariff_tax(kClassVviUpperFactor * z54, tax_class).tax -
                         tariff_tax(kClassVviLowerFactor * z54, tax_class).tax;
        const double m = INT(kClassVviMinimumRate * z54);
        t = t53 + std::max(d, m);
    }
    return t;
}

// Low-tax relief on the yearly tax t0; table kinds 3 and 4 go without it. without_allowances
// gives the yearly tax with the age allowances left in the wage, asked only when needed.
template <class WithoutAllowances>
double relieved(double t0, double tax_class, double table_kind, WithoutAllowances without_allowances) {
    if ((table_kind == 1 || table_kind == 2) && tax_class < 5) {
        const double lower = tax_class == 3 ? kReliefLowerClassIII : kReliefLower;
        const double upper = tax_class == 3 ? kReliefUpperClassIII : kReliefUpper;
        if (t0 < upper) {
            const double t1 = without_allowances();
            double r = kReliefFactor * (t1 - lower);
            if (r < 0) r = 0;
            const double cap = t1 > r ? r : t1;
            if (t0 > cap) t0 = cap;
        }
    }
    return t0;
}

// The yearly tax as the tax of the pay period. Days and weeks: one day's or week's tax is
// cut to the pfennig, then multiplied.
double of_the_period(double t0, PayPeriod period, double period_count) {
    const PayPeriodRules& rules = rules_of(period);
    if (period == PayPeriod::month) return pfennig_down(t0 / kMonthsPerYear);
    if (rules.per_day_or_week) return period_count * pfennig_down((rules.days * t0) * kDayShareOfYear);
    if (period == PayPeriod::year) return t0;
    return 0;
}

double annual_on(double stepped_wage, const WageTaxInputs& in) {
    return yearly_tax(taxable_income(less_class_deductions(stepped_wage, in.tax_class, in.table_kind),
                                     in.tax_class, in.child_allowances),
                      in.tax_class);
}

// The relief's second pass, on the wage with the age allowances left in: the yearly tax
// t0 itself where both stepped wages are the same bits.
double relieved_period_tax(double t0, const SteppedWages& w, const WageTaxInputs& in) {
    const double relieved_t0 = relieved(t0, in.tax_class, in.table_kind, [&] {
        return same_bits(w.with_allowances, w.without_allowances) ? t0 : annual_on(w.without_allowances, in);
    });
    return of_the_period(relieved_t0, in.pay_period, in.period_count);
}

}  // namespace

double annual_wage_tax(const WageTaxInputs& in, bool without_age_allowances) {
    const SteppedWages w = stepped_wages(in);
    return annual_on(without_age_allowances ? w.without_allowances : w.with_allowances, in);
}

double period_wage_tax(const WageTaxInputs& in) {
    const SteppedWages w = stepped_wages(in);
    return relieved_period_tax(annual_on(w.with_allowances, in), w, in);
}

// Flattened: the steps' calls inlined, so that no value of a case waits in memory across a call.
[[gnu::flatten]] void period_wage_taxes(std::span<const WageTaxInputs> in, std::span<double> out) {
    // The steps of period_wage_tax, each over a few cases before the next: a case's steps
    // wait on one another, the cases' do not, so the processor works on several at once.
    constexpr std::size_t kStage = 32;
    SteppedWages w[kStage];
    double t[kStage];
    for (std::size_t first = 0; first < in.size(); first += kStage) {
        const std::size_t n = std::min(kStage, in.size() - first);
        const WageTaxInputs* c = in.data() + first;
        for (std::size_t i = 0; i < n; ++i) w[i] = stepped_wages(c[i]);
        for (std::size_t i = 0; i < n; ++i)
            t[i] = taxable_income(less_class_deductions(w[i].with_allowances, c[i].tax_class, c[i].table_kind),
                                  c[i].tax_class, c[i].child_allowances);
        for (std::size_t i = 0; i < n; ++i) t[i] = yearly_tax(t[i], c[i].tax_class);
        for (std::size_t i = 0; i < n; ++i) out[first + i] = relieved_period_tax(t[i], w[i], c[i]);
    }
}

void wage_tax_row(const WageTaxInputs& in, WageTaxRow& out) {
    const SteppedWages w = stepped_wages(in);
    // Without age allowances in the wage both passes of the relief see the same wage.
    const bool one_wage = same_bits(w.with_allowances, w.without_allowances);
    struct Class {
        double less0, less1;  // the stepped wages less the class's flat deductions
    };
    std::array<Class, 7> classes{};
    for (int k = 1; k <= 6; ++k) {
        classes[k].less0 = less_class_deductions(w.with_allowances, k, in.table_kind);
        classes[k].less1 = one_wage ? classes[k].less0 : less_class_deductions(w.without_allowances, k, in.table_kind);
    }
    const auto tax = [&](double tax_class, double children) {
        const Class& k = classes[static_cast<int>(tax_class)];
        const double t0 = yearly_tax(taxable_income(k.less0, tax_class, children), tax_class);
        return of_the_period(relieved(t0, tax_class, in.table_kind,
                                      [&] {
                                          return one_wage ? t0
                                                          : yearly_tax(taxable_income(k.less1, tax_class, children),
                                                                       tax_class);
                                      }),
                             in.pay_period, in.period_count);
    };

    std::size_t i = 0;
    for (double tax_class : kTableChildlessClasses) out[i++] = tax(tax_class, 0);
    for (double tax_class = 1; tax_class <= 4; ++tax_class) {
        for (double children : kTableChildAllowances) {
            // Class IV halves the child allowance: with the taxable income of class I at half
            // the allowances it has that class's tax too (same tariff, same relief).
            if (tax_class == 4 && (children == 1 || children == 2 || children == 3)) {
                const Class& iv = classes[4];
                const Class& one = classes[1];
                if (same_bits(taxable_income(iv.less0, 4, children), taxable_income(one.less0, 1, children / 2)) &&
                    same_bits(taxable_income(iv.less1, 4, children), taxable_income(one.less1, 1, children / 2))) {
                    out[i++] = out[4 + static_cast<std::size_t>(children) - 1];  // class I at children / 2
                    continue;
                }
            }
            out[i++] = tax(tax_class, children);
        }
    }
}

}  // namespace payroll
