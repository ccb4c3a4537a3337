// Employee shares of health, pension, unemployment and care insurance; Arbeitskammer.
#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"

namespace payroll {

using namespace detail;
using namespace law;

namespace {

// The wage up to its ceiling; nothing when the case is not insured in that branch.
double contribution_base(double wage, double ceiling, bool insured) {
    double base = wage;
    if (ceiling < base) base = ceiling;
    return insured ? base : 0;
}

// Half of a total rate in percent, in the 1995 order: rate times base, halved, times factor.
double half_rate_share(double rate, double base) {
    return pfennig_half_up(rate * base / kEmployeeHalf * kInsurancePercent);
}

}  // namespace

void social_insurance_step(PayrollCase& c, const MasterData& m) {
    const PayPeriodRules& rules = rules_of(pay_period_of(c.pay_period_table));
    const double n = rules.per_day_or_week ? c.period_count : 1;
    c.pension_ceiling = rules.pension_ceiling * n;
    c.health_ceiling = rules.health_ceiling * n;

    // Only funds 1 to 5 exist; any other choice counts as no health insurance.
    const double fund = c.fund_choice;
    const bool has_fund = fund == 1 || fund == 2 || fund == 3 || fund == 4 || fund == 5;
    const double wage = c.insurable_wage;
    const double health_base = contribution_base(wage, c.health_ceiling, has_fund);
    const double pension_base = contribution_base(wage, c.pension_ceiling, c.pension_insured != 0);
    const double unemployment_base =
        contribution_base(wage, c.pension_ceiling, c.unemployment_insured != 0);
    const double care_base = contribution_base(wage, c.health_ceiling, c.care_insured != 0);

    c.health_contribution =
        has_fund ? half_rate_share(m.fund_rate[static_cast<int>(fund) - 1], health_base) : 0;
    c.pension_contribution = pfennig_half_up(kPensionShare * pension_base);
    c.unemployment_contribution = pfennig_half_up(kUnemploymentShare * unemployment_base);
    c.care_contribution = half_rate_share(m.care_rate, care_base);
}

void chamber_step(PayrollCase& c, const MasterData& m) {
    if (pay_period_of(c.pay_period_table) == PayPeriod::year) {
        c.chamber_contribution = 0;
        return;
    }
    double base = c.insurable_wage;
    if (m.chamber_threshold > c.insurable_wage) base = 0;
    double amount = m.chamber_rate * base * kChamberPercent;
    // Pfennigs times 0.010000000001, not divided by 100: the amount sits a trifle above.
    amount = kChamberPfennig * INT(100 * amount);
    if (amount > m.chamber_max) amount = m.chamber_max;
    c.chamber_contribution = amount;
}

}  // namespace payroll
