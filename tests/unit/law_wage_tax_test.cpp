// Lohnsteuer 1995, worked from the law. Each row's expected tax was worked out by hand
// in exact decimals (Python's decimal module as the calculator), following the rules step
// by step: W the yearly wage (12 x (0.01 + wage), 360 x (0.01 + wage / n), the same / 7,
// or the yearly wage itself, less the Freibetrag), less the Versorgungs-Freibetrag F and
// the Altersentlastungsbetrag A, raised to the step top 55.99 + 54 k; V the
// Vorsorgepauschale before -> after the cut to 54; Z the taxable income; T the yearly tax
// (the tariff on Z; classes V and VI: the larger of D = tax(2.5 Z54) - tax(1.5 Z54) and
// M = 19 % of Z54); then the low-tax relief and the tax of the period: T / 12 cut to the
// pfennig, a day's T x 0.0027777778 (a week's 7 T x 0.0027777778) cut, times the count.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "case_table.h"
#include "payroll/payroll.h"

namespace {

using payroll::PayPeriod;
using Args = payroll::WageTaxInputs;
constexpr PayPeriod month = PayPeriod::month, day = PayPeriod::day, week = PayPeriod::week, year = PayPeriod::year;

std::string describe(const Args& a) {
    std::ostringstream os;
    os.precision(17);
    os << a.wage << " class " << a.tax_class << " kind " << a.table_kind << " period " << static_cast<int>(a.pay_period)
       << " count " << a.period_count << " children " << a.child_allowances << " allowance " << a.tax_free_allowance
       << " age " << a.age_relief << " pension " << a.pension_payments;
    return os.str();
}

// The rows, each with its working, are tests/data/cases/wage_tax.csv, in the case's own
// terms (pay_period_table 1 month, 2 day, 3 week, 4 year); calc, the module and the API run
// them as cases. A count of days or weeks times the tax of one is that double product.
TEST(LawWageTax, TaxOfThePayPeriodByTheRules) {
    for (const auto& r : case_table("wage_tax.csv")) {
        auto number = [&](const char* name) { return std::stod(r.at(name)); };
        const Args a{number("taxable_wage"), number("tax_class"), number("table_kind"),
                     payroll::pay_period_of(number("pay_period_table")), number("period_count"),
                     number("child_allowances"), number("tax_free_allowance"), number("age_relief"),
                     number("pension_payments")};
        const double tax = r.at("tax_per_period").empty() ? number("wage_tax")
                                                           : number("period_count") * number("tax_per_period");
        SCOPED_TRACE(describe(a) + ": " + r.at("working"));
        EXPECT_EQ(payroll::annual_wage_tax(a, false), number("yearly_tax"));
        EXPECT_EQ(payroll::period_wage_tax(a), tax);
        // The positional entry point takes the pay period as the case holds it.
        EXPECT_EQ(payroll::period_wage_tax(a.wage, a.tax_class, a.table_kind, static_cast<int>(a.pay_period),
                                           a.period_count, a.child_allowances, a.tax_free_allowance, a.age_relief,
                                           a.pension_payments),
                  tax);
    }
}

TEST(LawWageTax, TheFlagLeavesTheAgeAllowancesInTheWage) {
    // 3000 a month, Versorgungsbezüge 1000, age relief: with the flag F and A are worked out
    // but not subtracted, so W = 12 x 3000.01 = 36000.12 -> 36019.99; V = 4151.8016 -> 4104;
    // Z = 36019.99 - 2000 - 108 - 4104 = 29807.99; T = 5298. Without it, 3127 (above).
    EXPECT_EQ(payroll::annual_wage_tax({3000, 1, 1, month, 1, 0, 0, 1, 1000}, true), 5298);
    // 1500 a month, age relief, Versorgungsbezüge 500: with F = 2400 and A = 3720 off,
    // W = 18000.12 - 6120 -> 11881.99, V = 2138.7582 -> 2106, Z = 7667.99, T0 = 379, below
    // 1892; the relief takes T1 without them, 1365 (as 1500 without allowances above):
    // 2.5 x (1365 - 1135) = 575 is above 379, which stays: 379 / 12 = 31.5833 -> 31.58.
    EXPECT_EQ(payroll::annual_wage_tax({1500, 1, 1, month, 1, 0, 0, 1, 500}, false), 379);
    EXPECT_EQ(payroll::annual_wage_tax({1500, 1, 1, month, 1, 0, 0, 1, 500}, true), 1365);
    EXPECT_EQ(payroll::period_wage_tax({1500, 1, 1, month, 1, 0, 0, 1, 500}), 31.58);
}

}  // namespace
