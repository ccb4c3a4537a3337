// Lohnsteuer 1995: yearly tax and the tax of the pay period.
#include <gtest/gtest.h>

#include "payroll/payroll.h"

namespace {

using payroll::annual_wage_tax;
using payroll::period_wage_tax;

constexpr double month = 1, day = 2, week = 3, year = 4;

struct Args {
    double wage, tax_class, table_kind, period, count, children, allowance, age_relief, pension;
};

std::ostream& operator<<(std::ostream& os, const Args& a) {
    return os << a.wage << " class " << a.tax_class << " kind " << a.table_kind << " period "
              << a.period << " count " << a.count << " children " << a.children << " allowance "
              << a.allowance << " age " << a.age_relief << " pension " << a.pension;
}

double annual(const Args& a, bool without_age_allowances) {
    return annual_wage_tax(a.wage, a.tax_class, a.table_kind, a.period, a.count, a.children,
                           a.allowance, a.age_relief, a.pension, without_age_allowances);
}

double period(const Args& a) {
    return period_wage_tax(a.wage, a.tax_class, a.table_kind, a.period, a.count, a.children,
                           a.allowance, a.age_relief, a.pension);
}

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
        SCOPED_TRACE(testing::Message() << r.args);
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
        {{150, 1, 1, day, 0, 0, 0, 0, 0}, 0},  // count 0 multiplies the tax away
        {{4000, 1, 1, 0, 1, 0, 0, 0, 0}, 0},   // no pay period
        {{4000, 1, 1, 5, 1, 0, 0, 0, 0}, 0},
        {{4000, 0, 1, month, 1, 0, 0, 0, 0}, 0},
        // Versorgungs-Freibetrag 4800 and Altersentlastungsbetrag 3720; Freibetrag 500
        {{3000, 1, 1, month, 1, 0, 0, 1, 1000}, 260.58},
        {{3000, 1, 1, month, 1, 0, 500, 0, 0}, 308.66},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.args);
        EXPECT_EQ(period(r.args), r.tax);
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
