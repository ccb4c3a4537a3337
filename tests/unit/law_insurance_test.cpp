// Social insurance and Arbeitskammer 1995, worked from the law by hand in exact decimals.
// Ceilings (Beitragsbemessungsgrenzen): pension and unemployment 7800 a month, 260 a day,
// 1820 a week (times the count), 93600 a year; health and care 5850, 195, 1365, 70200.
// Shares, rounded half up to the pfennig: health fund rate x base / 2 x 0.0100000001,
// pension 9.3 %, unemployment 3.25 %, care rate x base / 2 x 0.0100000001. Settings: fund 1
// 13.4 %, care 1.0 %; Arbeitskammer 0.15 % from 1000 DM, at most 20 DM.
#include <gtest/gtest.h>

#include "payroll/master_data.h"
#include "payroll/payroll.h"
#include "payroll_test_master_data.h"

namespace {

payroll::MasterData settings() { return payroll_test_master_data(); }

TEST(LawInsurance, SharesBelowAndAtEachCeiling) {
    struct Row {
        double wage, pay_period, count, fund;
        double health, pension, unemployment, care;
        const char* working;
    };
    const Row rows[] = {
        {4000, 1, 1, 1, 268.00, 372.00, 130.00, 20.00, "below the ceilings: 13.4 x 4000 / 2 %, 9.3 %, 3.25 %, 0.5 %"},
        {5850, 1, 1, 1, 391.95, 544.05, 190.13, 29.25, "at the health ceiling; 190.125 rounds up"},
        {7800, 1, 1, 1, 391.95, 725.40, 253.50, 29.25, "at the pension ceiling; health and care on 5850"},
        {9000, 1, 1, 1, 391.95, 725.40, 253.50, 29.25, "above both: bases 5850 and 7800"},
        {750, 2, 5, 1, 50.25, 69.75, 24.38, 3.75, "5 days: ceilings 1300 and 975 do not bite; 24.375 rounds up"},
        {2000, 2, 5, 1, 65.33, 120.90, 42.25, 4.88, "5 days above both: bases 975 (65.325, 4.875) and 1300"},
        {5000, 3, 2, 1, 182.91, 338.52, 118.30, 13.65, "2 weeks: bases 2730 and 3640"},
        {48000, 4, 0, 1, 3216.00, 4464.00, 1560.00, 240.00, "a year below the ceilings"},
        {100000, 4, 0, 1, 4703.40, 8704.80, 3042.00, 351.00, "a year above: bases 70200 and 93600"},
        {4000, 0, 1, 1, 0, 0, 0, 0, "no pay period: ceilings 0"},
        {4000, 1, 1, 0, 0, 372.00, 130.00, 20.00, "no fund: no health share, care still"},
        {1015, 1, 1, 1, 68.01, 94.40, 32.99, 5.08,
         "13.4 x 1015 / 2 = 6800.50 hundredths: 68.005 rounds up; with a plain 0.01 the double lies below "
         "68.005 and rounds down to 68.00, so the factor 0.0100000001 decides the pfennig"},
        {205, 1, 1, 1, 13.74, 19.07, 6.66, 1.03,
         "care 1.0 x 205 / 2 = 102.50 hundredths: 1.025 rounds up; a plain 0.01 gives 1.02"},
    };
    const payroll::MasterData m = settings();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.wage << " period " << r.pay_period << ": " << r.working);
        payroll::PayrollCase c;
        c.insurable_wage = r.wage;
        c.pay_period_table = r.pay_period;
        c.period_count = r.count;
        c.fund_choice = r.fund;
        payroll::social_insurance_step(c, m);
        EXPECT_EQ(c.health_contribution, r.health);
        EXPECT_EQ(c.pension_contribution, r.pension);
        EXPECT_EQ(c.unemployment_contribution, r.unemployment);
        EXPECT_EQ(c.care_contribution, r.care);

        c.pension_insured = 0;
        c.unemployment_insured = 0;
        c.care_insured = 0;
        payroll::social_insurance_step(c, m);
        EXPECT_EQ(c.health_contribution, r.health);
        EXPECT_EQ(c.pension_contribution, 0);
        EXPECT_EQ(c.unemployment_contribution, 0);
        EXPECT_EQ(c.care_contribution, 0);
    }
}

TEST(LawChamber, RateThresholdAndCap) {
    struct Row {
        double wage, pay_period, chamber_max;
        double pfennigs;  // the contribution in whole pfennigs
        const char* working;
    };
    const Row rows[] = {
        {4000, 1, 20, 600, "0.15 x 4000 % = 6.00"},
        {999.99, 1, 20, 0, "below the threshold"},
        {1000, 1, 20, 150, "at the threshold it is due"},
        {1380, 1, 20, 207,
         "0.15 x 1380 = 207 hundredths exactly; with a plain 0.01 the double lies below and cuts to 2.06: "
         "the factor 0.0100000001 decides the pfennig"},
        {20000, 1, 20, 2000, "30.00 capped at 20"},
        {4000, 1, 0, 0, "a maximum of 0 means none"},
        {4000, 2, 20, 600, "days: no count, no ceiling"},
        {48000, 4, 20, 0, "none in the yearly period"},
    };
    payroll::MasterData m = settings();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.working);
        m.chamber_max = r.chamber_max;
        payroll::PayrollCase c;
        c.insurable_wage = r.wage;
        c.pay_period_table = r.pay_period;
        c.period_count = 5;
        payroll::chamber_step(c, m);
        if (r.pfennigs == 0 || r.pfennigs == 100 * r.chamber_max) {
            EXPECT_EQ(c.chamber_contribution, r.pfennigs / 100);
        } else {
            // The pfennigs are multiplied by 0.010000000001, not divided by 100: the amount
            // lies a trifle (a millionth of a pfennig per pfennig) above the pfennig value.
            EXPECT_GT(c.chamber_contribution, r.pfennigs / 100);
            EXPECT_NEAR(c.chamber_contribution, r.pfennigs * 0.01, r.pfennigs * 2e-12);
        }
    }
}

}  // namespace
