// Lohnsteuer 1995: yearly tax and the tax of the pay period.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "payroll/payroll.h"
#include "test_support.h"

namespace {

using payroll::PayPeriod;
using Args = payroll::WageTaxInputs;

using namespace pay_period_names;

std::string describe(const Args& a) {
    std::ostringstream os;
    os << a.wage << " class " << a.tax_class << " kind " << a.table_kind << " period "
              << static_cast<int>(a.pay_period) << " count " << a.period_count << " children "
              << a.child_allowances << " allowance " << a.tax_free_allowance << " age " << a.age_relief
              << " pension " << a.pension_payments;
    return os.str();
}

double annual(const Args& a, bool without_age_allowances) { return payroll::annual_wage_tax(a, without_age_allowances); }
double period(const Args& a) { return payroll::period_wage_tax(a); }

TEST(PayrollWageTax, YearlyTax) {
    struct Row { Args args; double tax; };
    const Row rows[] = {
        {{4000, 1, 1, month, 1, 0, 0, 0, 0}, 8646},
        {{4000, 3, 1, month, 1, 0, 0, 0, 0}, 5234},
        {{4000, 5, 1, month, 1, 0, 0, 0, 0}, 14018},   // D beats M = 8731
        {{12000, 5, 1, month, 1, 0, 0, 0, 0}, 64304},  // 43416 above the cap + D = 20888
        {{900, 6, 1, month, 1, 0, 0, 0, 0}, 2128},     // D beats M = 2041
        {{1500, 1, 1, month, 1, 0, 0, 0, 0}, 1365},    // before the low-tax relief
        {{1700, 1, 1, month, 1, 0, 0, 0, 0}, 1767},
        {{48000, 1, 1, year, 0, 0, 0, 0, 0}, 8646},    // same stepped yearly wage as 4000 a month
        {{4000, 0, 1, month, 1, 0, 0, 0, 0}, 0},       // no tax class
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(describe(r.args));
        EXPECT_EQ(annual(r.args, false), r.tax);
    }
}

TEST(PayrollWageTax, TaxOfThePayPeriod) {
    struct Row { Args args; double tax; };
    const Row rows[] = {
        {{4000, 1, 1, month, 1, 0, 0, 0, 0}, 720.50},
        {{4000, 3, 1, month, 1, 0, 0, 0, 0}, 436.16},
        {{4000, 4, 1, month, 1, 1, 0, 0, 0}, 671.00},
        {{4000, 2, 1, month, 1, 1, 0, 0, 0}, 495.25},
        {{4000, 1, 2, month, 1, 0, 0, 0, 0}, 767.08},  // besondere Tabelle
        {{4000, 5, 1, month, 1, 0, 0, 0, 0}, 1168.16},
        {{4000, 6, 1, month, 1, 0, 0, 0, 0}, 1243.16},
        {{12000, 5, 1, month, 1, 0, 0, 0, 0}, 5358.66},
        {{900, 6, 1, month, 1, 0, 0, 0, 0}, 177.33},
        // low-tax relief, and table kind 3 without it
        {{1500, 1, 1, month, 1, 0, 0, 0, 0}, 47.91},
        {{1500, 1, 3, month, 1, 0, 0, 0, 0}, 113.75},
        {{1700, 1, 1, month, 1, 0, 0, 0, 0}, 131.66},
        {{1700, 1, 3, month, 1, 0, 0, 0, 0}, 147.25},
        {{48000, 1, 1, year, 0, 0, 0, 0, 0}, 8646},
        // days and weeks: one day's tax cut to the pfennig, then times the count
        {{150, 1, 1, day, 1, 0, 0, 0, 0}, 29.09},
        {{750, 1, 1, day, 5, 0, 0, 0, 0}, 5 * 29.09},
        {{1000, 1, 1, week, 1, 0, 0, 0, 0}, 188.16},
        // yearly taxes of whole pfennigs per day (11952 / 360 = 33.20) or week (3276 x 7 / 360
        // = 63.70): the day's share 0.0027777778 lies just above 1/360, so nothing is lost
        {{163, 1, 1, day, 1, 0, 0, 0, 0}, 33.20},
        {{547, 1, 1, week, 1, 0, 0, 0, 0}, 63.70},
        // 650071 x 7 / 360 = 12640.2694: a day's share one digit larger would reach .27
        {{24805, 1, 1, week, 1, 0, 0, 0, 0}, 12640.26},
        {{150, 1, 1, day, 0, 0, 0, 0, 0}, 0},  // count 0 multiplies the tax away
        {{4000, 1, 1, PayPeriod::none, 1, 0, 0, 0, 0}, 0},   // no pay period
        {{4000, 0, 1, month, 1, 0, 0, 0, 0}, 0},
        // Versorgungs-Freibetrag 4800 and Altersentlastungsbetrag 3720; Freibetrag 500
        {{3000, 1, 1, month, 1, 0, 0, 1, 1000}, 260.58},
        {{3000, 1, 1, month, 1, 0, 500, 0, 0}, 308.66},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(describe(r.args));
        EXPECT_EQ(period(r.args), r.tax);
    }
}

// The capped allowances come off the yearly wage exactly as a tax-free allowance of the
// cap would: a cap one step of 54 DM away, or a hair above a step top, changes the tax.
TEST(PayrollWageTax, CappedAllowancesEqualAFreibetragOfTheCap) {
    struct Row { const char* what; Args with; Args same; };
    const Row rows[] = {
        // 40 % of 24000 a year is above the cap: 6000 a year is 500 a month
        {"Versorgungs-Freibetrag", {5000, 1, 1, month, 1, 0, 0, 0, 2000}, {5000, 1, 1, month, 1, 0, 500, 0, 0}},
        // 30776.49 - 3720 lies 0.50 above a step top; one DM more and it would lie below
        {"Altersentlastungsbetrag", {30776.49, 1, 1, year, 0, 0, 0, 1, 0}, {30776.49, 1, 1, year, 0, 0, 3720, 0, 0}},
        {"both", {5000, 3, 2, month, 1, 0, 0, 1, 2000}, {5000, 3, 2, month, 1, 0, 810, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(period(r.with), period(r.same));
        Args none = r.with;
        none.pension_payments = 0;
        none.age_relief = 0;
        EXPECT_GT(period(none), period(r.with));
    }
}

TEST(PayrollWageTax, YearlyWageRaisedToTheTopOfItsStep) {
    // 30025.99 is a step top (55.99 + 54 x 555). A thousandth of a DM above it is a step
    // quotient 555.0000185, which is not whole at five decimals: the wage rises to 30079.99.
    // Four ten-thousandths above it is less than a hundred-thousandth of a step: ignored.
    struct Row { double wage, same_as; };
    const Row rows[] = {{30025.99, 30000}, {30025.9904, 30025.99}, {30025.991, 30079.99}, {30079.99, 30026}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.wage);
        const Args a{r.wage, 1, 1, year, 0, 0, 0, 0, 0};
        Args b = a;
        b.wage = r.same_as;
        EXPECT_EQ(annual(a, false), annual(b, false));
    }
    EXPECT_LT(annual({30025.99, 1, 1, year, 0, 0, 0, 0, 0}, false), annual({30025.991, 1, 1, year, 0, 0, 0, 0, 0}, false));
}

TEST(PayrollWageTax, PositionalFormsTakeOnlyTheFourPeriodsAsPeriods) {
    struct Row { double period; PayPeriod as; };
    const Row rows[] = {{1, month}, {2, day}, {3, week}, {4, year}, {0, PayPeriod::none},
                        {5, PayPeriod::none}, {2.5, PayPeriod::none}, {-1, PayPeriod::none}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.period);
        const Args a{4000, 1, 1, r.as, 2, 0.5, 10, 1, 300};
        EXPECT_EQ(payroll::period_wage_tax(4000, 1, 1, r.period, 2, 0.5, 10, 1, 300), period(a));
        EXPECT_EQ(payroll::annual_wage_tax(4000, 1, 1, r.period, 2, 0.5, 10, 1, 300, true), annual(a, true));
        EXPECT_EQ(payroll::solidarity_surcharge_of(500, 3, r.period, 2), payroll::solidarity_surcharge({500, 3, r.as, 2}));
    }
}

TEST(PayrollWageTax, FlagLeavesTheAgeAllowancesUnsubtracted) {
    const Args with_relief{3000, 1, 1, month, 1, 0, 0, 1, 1000};
    const Args plain{3000, 1, 1, month, 1, 0, 0, 0, 0};
    EXPECT_EQ(annual(with_relief, true), annual(plain, false));
    EXPECT_LT(annual(with_relief, false), annual(plain, false));
}

TEST(PayrollWageTax, DayCountZeroFormsTheYearlyWageAsOneDay) {
    // The 0-to-1 rule applies to the yearly wage only, not to the final multiplication.
    const Args zero{150, 1, 1, day, 0, 0, 0, 0, 0};
    const Args one{150, 1, 1, day, 1, 0, 0, 0, 0};
    EXPECT_EQ(annual(zero, false), annual(one, false));
    EXPECT_GT(annual(zero, false), 0);
}

}  // namespace
