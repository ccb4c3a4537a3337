// Solidaritätszuschlag and Kirchensteuer 1995, worked from the law by hand in exact
// decimals. Surcharge: S = 0.0750000001 x tax above the Freigrenze E (111 / 222 a month,
// 3.70 / 7.40 a day and 25.90 / 51.80 a week times the count, 1332 / 2664 a year; class III
// the second), at most 0.2 x (tax - E), cut down to the pfennig. Church tax: rate x (wage
// tax - reduction) x 0.0100000001 cut down, the reduction 25 a month, 0.83 a day, 5.83 a
// week (times the count), 300 a year per child allowance, halved in class IV, none in V, VI.
#include <gtest/gtest.h>

#include "payroll/master_data.h"
#include "payroll/payroll.h"

namespace {

TEST(LawSurcharge, FreigrenzeAndPhaseInOfEveryPeriod) {
    struct Row {
        double tax, tax_class, pay_period, count;
        double surcharge;
        const char* working;
    };
    const Row rows[] = {
        {111, 1, 1, 0, 0, "not above the Freigrenze"},
        {111.01, 1, 1, 0, 0, "0.2 x 0.01 = 0.002 cuts to nothing"},
        {130, 1, 1, 0, 3.80, "0.2 x 19 = 3.80 is below 0.075 x 130 = 9.75"},
        {177.60, 1, 1, 0, 13.32, "the two rules meet: 0.075 x 177.60 = 0.2 x 66.60 = 13.32"},
        {181.20, 1, 1, 0, 13.59,
         "0.075 x 181.20 = 13.59 exactly; a plain 0.075 double gives a product just below, which cuts to "
         "13.58: the factor 0.0750000001 keeps the pfennig"},
        {200, 1, 1, 0, 15.00, "7.5 %; 0.2 x 89 = 17.80 is above"},
        {720.50, 1, 1, 0, 54.03, "54.0375 cut"},
        {222, 3, 1, 0, 0, "class III: Freigrenze 222"},
        {250, 3, 1, 0, 5.60, "0.2 x 28"},
        {436.16, 3, 1, 0, 32.71, "32.712 cut"},
        {29.09, 1, 2, 1, 2.18, "a day: E 3.70; 2.18175 cut"},
        {145.45, 1, 2, 5, 10.90, "5 days: E 18.50; 10.90875 cut"},
        {50, 1, 2, 0, 3.75, "a day count of 0 makes E 0"},
        {20, 3, 2, 1, 1.50, "a day, class III: E 7.40; 0.075 x 20 below 0.2 x 12.60"},
        {188.16, 1, 3, 1, 14.11, "a week: E 25.90; 14.112 cut"},
        {60, 1, 3, 2, 1.64, "2 weeks: E 51.80; 0.2 x 8.20 (with E of one week it would be 4.50)"},
        {150, 3, 3, 2, 9.28, "2 weeks, class III: E 103.60; 0.2 x 46.40"},
        {1332, 1, 4, 0, 0, "a year: E 1332"},
        {1500, 1, 4, 0, 33.60, "0.2 x 168"},
        {3000, 3, 4, 0, 67.20, "class III: E 2664; 0.2 x 336"},
        {8646, 1, 4, 0, 648.45, "648.45 exactly, kept by the factor's excess"},
        {50, 1, 0, 0, 3.75, "no pay period: E 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.tax << " class " << r.tax_class << " period " << r.pay_period << " count "
                                        << r.count << ": " << r.working);
        EXPECT_EQ(payroll::solidarity_surcharge_of(r.tax, r.tax_class, r.pay_period, r.count), r.surcharge);
    }
}

TEST(LawChurchTax, ChildReductionAndRate) {
    struct Row {
        double wage_tax, tax_class, pay_period, count, child_allowances;
        double reduction, church_tax;
        const char* working;
    };
    const Row rows[] = {
        {720.50, 1, 1, 1, 0, 0, 64.84, "9 x 720.50 = 6484.50 x 0.0100000001 = 64.8450006 cut"},
        {622.50, 1, 1, 1, 1, 25, 53.77, "9 x 597.50 = 5377.50 -> 53.775 cut"},
        {671, 4, 1, 1, 1, 12.50, 59.26, "class IV halves 25: 9 x 658.50 = 5926.50"},
        {1168.16, 5, 1, 1, 1, 0, 105.13, "class V: no reduction; 9 x 1168.16 = 10513.44"},
        {7470, 1, 4, 0, 1, 300, 645.30, "a year: 300; 9 x 7170 = 64530"},
        {0, 1, 1, 1, 3, 75, 0, "the reduction above the wage tax gives 0, not less"},
        {58.18, 1, 2, 2, 1, 1.66, 5.08, "2 days: 0.83 x 2; 9 x 56.52 = 508.68"},
        // 0.83 is held as the double 0.82999999999999996..., so 0.83 x 2 x 3 lies below 4.98
        // and the cut gives 4.97 (exact decimals would give 4.98); no lifting factor here.
        {87.27, 1, 2, 3, 2, 4.97, 7.40, "3 days, 2 allowances; 9 x 82.30 = 740.70"},
        {376.32, 1, 3, 2, 1, 11.66, 32.81, "2 weeks: 5.83 x 2; 9 x 364.66 = 3281.94"},
        {29.09, 4, 2, 1, 1, 0.41, 2.58, "a day in class IV: 0.415 cut; 9 x 28.68 = 258.12"},
        {184, 1, 1, 1, 0, 0, 16.56,
         "9 x 184 = 1656 hundredths exactly; times a plain 0.01 the double lies just below and cuts to "
         "16.55: the factor 0.0100000001 keeps the pfennig"},
    };
    payroll::MasterData m;
    m.church_tax_rate = 9;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.working);
        payroll::PayrollCase c;
        c.church_taxable = 1;
        c.wage_tax = r.wage_tax;
        c.tax_class = r.tax_class;
        c.pay_period_table = r.pay_period;
        c.period_count = r.count;
        c.child_allowances = r.child_allowances;
        payroll::church_tax_step(c, m);
        EXPECT_EQ(c.church_child_reduction, r.reduction);
        EXPECT_EQ(c.church_tax, r.church_tax);
        c.church_taxable = 0;
        payroll::church_tax_step(c, m);
        EXPECT_EQ(c.church_tax, 0);
    }
}

}  // namespace
