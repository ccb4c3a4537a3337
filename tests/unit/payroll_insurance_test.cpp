// Social insurance shares and the Arbeitskammer contribution.
#include <gtest/gtest.h>

#include "payroll/payroll.h"
#include "payroll_test_master_data.h"
#include "test_support.h"

namespace {

using namespace pay_period_names;

// Runs social_insurance_step on one fresh case per row and compares the two ceilings and four
// contributions it writes back. Health and care share one ceiling, pension and unemployment the
// other, and each contribution is taken from the wage or its ceiling, whichever is lower.
TEST(PayrollInsurance, SharesAndCeilings) {
    struct Row {
        double period, count, wage, fund, pension_insured, unemployment_insured, care_insured;
        double health_ceiling, pension_ceiling, health, pension, unemployment, care;
    };
    // At 9000 a month health is 6.7 % of 5850 = 391.95 and pension 9.3 % of 7800 = 725.40. The
    // ceilings scale with the period: 5 days give 5 x 195 = 975, 2 weeks 2 x 1365 = 2730, a year
    // 12 x 5850 = 70200.
    const Row rows[] = {
        {month, 0, 4000, 1, 1, 1, 1, 5850, 7800, 268.00, 372.00, 130.00, 20.00},
        // above both ceilings
        {month, 0, 9000, 1, 1, 1, 1, 5850, 7800, 391.95, 725.40, 253.50, 29.25},
        // 5 days: ceilings 975 and 1300 do not bite; 24.375 rounds half up
        {day, 5, 750, 1, 1, 1, 1, 975, 1300, 50.25, 69.75, 24.38, 3.75},
        // 2 weeks: health base 2730, pension base 3640
        {week, 2, 5000, 1, 1, 1, 1, 2730, 3640, 182.91, 338.52, 118.30, 13.65},
        {year, 0, 48000, 1, 1, 1, 1, 70200, 93600, 3216.00, 4464.00, 1560.00, 240.00},
        // no pay period: both ceilings 0
        {0, 0, 4000, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
        // no fund: care insurance still counts
        {month, 0, 4000, 0, 1, 1, 1, 5850, 7800, 0, 372.00, 130.00, 20.00},
        // a fund number the settings do not have
        {month, 0, 4000, 6, 1, 1, 1, 5850, 7800, 0, 372.00, 130.00, 20.00},
        // single branches not insured
        {month, 0, 4000, 1, 0, 1, 1, 5850, 7800, 268.00, 0, 130.00, 20.00},
        {month, 0, 4000, 1, 1, 0, 1, 5850, 7800, 268.00, 372.00, 0, 20.00},
        {month, 0, 4000, 1, 1, 1, 0, 5850, 7800, 268.00, 372.00, 130.00, 0},
    };
    const payroll::MasterData m = payroll_test_master_data();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "period " << r.period << " count " << r.count
                                        << " wage " << r.wage << " fund " << r.fund << " insured "
                                        << r.pension_insured << r.unemployment_insured
                                        << r.care_insured);
        payroll::PayrollCase c;
        c.pay_period_table = r.period;
        c.period_count = r.count;
        c.insurable_wage = r.wage;
        c.fund_choice = r.fund;
        c.pension_insured = r.pension_insured;
        c.unemployment_insured = r.unemployment_insured;
        c.care_insured = r.care_insured;
        payroll::social_insurance_step(c, m);
        EXPECT_EQ(c.health_ceiling, r.health_ceiling);
        EXPECT_EQ(c.pension_ceiling, r.pension_ceiling);
        // EXPECT_EQ compares doubles exactly, so an amount left unrounded, such as 24.375 for
        // 24.38, would fail.
        EXPECT_EQ(c.health_contribution, r.health);
        EXPECT_EQ(c.pension_contribution, r.pension);
        EXPECT_EQ(c.unemployment_contribution, r.unemployment);
        EXPECT_EQ(c.care_contribution, r.care);
    }
}

TEST(PayrollInsurance, HealthRateOfTheChosenFund) {
    payroll::MasterData m = payroll_test_master_data();
    m.fund_rate = {13.4, 12.0, 14.2, 11.5, 15.0};
    // The employee's share is half the fund's rate: 4000 x 13.4 / 200 = 268.00. The period is left
    // at its default, whose ceiling must not lie below 4000.
    const double expected[] = {268.00, 240.00, 284.00, 230.00, 300.00};
    for (int fund = 1; fund <= 5; ++fund) {
        SCOPED_TRACE(testing::Message() << "fund " << fund);
        payroll::PayrollCase c;
        c.insurable_wage = 4000;
        c.fund_choice = fund;
        payroll::social_insurance_step(c, m);
        // Funds are numbered from 1, the arrays from 0.
        EXPECT_EQ(c.health_contribution, expected[fund - 1]);
    }
}

TEST(PayrollInsurance, ChamberContribution) {
    struct Row { double period, wage, chamber_max, pfennigs; };
    // The contribution is 0.15 % of the wage: 4000 gives 600 pfennigs, 1000 gives 150. One pfennig
    // below 1000 it drops to nothing instead of shrinking gradually.
    const Row rows[] = {
        {month, 4000, 20, 600},
        {month, 999.99, 20, 0},   // below the threshold
        {month, 1000, 20, 150},   // at the threshold: liable
        {week, 4000, 20, 600},    // no day or week count involved
        {0, 4000, 20, 600},       // computed even without a pay period
        {year, 4000, 20, 0},      // never in the yearly period
        {month, 4000, 0, 0},      // maximum 0: none
    };
    const payroll::MasterData base = payroll_test_master_data();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "period " << r.period << " wage " << r.wage << " max "
                                        << r.chamber_max);
        // A copy per row, so that a changed maximum does not carry over to the next one.
        payroll::MasterData m = base;
        m.chamber_max = r.chamber_max;
        payroll::PayrollCase c;
        c.pay_period_table = r.period;
        c.insurable_wage = r.wage;
        // A leftover value that the step must overwrite; without it the rows expecting 0 could
        // pass even if the field were not written.
        c.chamber_contribution = 99;
        payroll::chamber_step(c, m);
        // Stored as pfennigs times 0.010000000001, a trifle above the pfennig amount.
        EXPECT_EQ(c.chamber_contribution, r.pfennigs * 0.010000000001);
        // For 600 pfennigs the stored value is 6.0000000006, which must stay above 6. With 0
        // pfennigs there is no surplus to check.
        if (r.pfennigs > 0) {
            EXPECT_GT(c.chamber_contribution, r.pfennigs / 100);
        }
    }
}

// 0.15 % of 20000 would be 30, so the maximum of 20 applies. It is stored as it stands, without
// the factor used for pfennig amounts, which would give 20.00000002 and fail the exact comparison.
TEST(PayrollInsurance, ChamberCapIsExactlyTheMaximum) {
    payroll::PayrollCase c;
    c.insurable_wage = 20000;
    payroll::chamber_step(c, payroll_test_master_data());
    EXPECT_EQ(c.chamber_contribution, 20);
}

}  // namespace
