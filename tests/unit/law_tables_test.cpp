// The printed tables follow the law's steps, worked out by hand: a wage tax table row ends
// at the highest wage of the period whose yearly wage (12 x (0.01 + wage), 360 x ..., 360 x
// ... / 7) lies in one 54-DM step 55.99 + 54 k, so the rows are 4.50 a month (bounds 4.65 +
// 4.5 n), 0.15 a day (0.14 + 0.15 n), 1.05 a week (1.07 + 1.05 n), 54 a year (55.99 +
// 54 n). An income tax table row is one tariff step: 54 DM, 108 DM for the Splittingtabelle.
#include <gtest/gtest.h>

#include "payroll/payroll.h"
#include "tables/table_rows.h"

namespace {

using payroll::PayPeriod;

TEST(LawTables, AWageTaxRowIsOneStepOfTheYearlyWage) {
    // Lowest and highest wage of a row have one tax; a pfennig outside either end another.
    // Month 3996.16 to 4000.65: 12 x 3996.17 = 47954.04 and 12 x 4000.66 = 48007.92 both rise
    // to 48007.99 (T 8646, 720.50); 3996.15 stays at 47953.99 (8630, 719.16); 4000.66 goes to
    // 48061.99 (8662, 721.83). Day 150.00 to 150.14: 54003.60 and 54054.00 -> 54055.99
    // (10473, 29.09); 149.99 -> 54001.99 (10456, 29.04); 150.15 -> 54109.99 (10490, 29.13).
    // Week 999.63 to 1000.67: 360 x 999.64 / 7 = 51410.91 and 51463.54 -> 51463.99 (9677,
    // 188.16); 999.62 -> 51409.99 (9660, 187.83); 1000.68 -> 51517.99 (9693, 188.47).
    struct Row {
        int table;
        PayPeriod period;
        double bound;
        double below, low, high, above;  // the taxes of bound - step, the row's ends, bound + 0.01
    };
    const Row rows[] = {
        {1, PayPeriod::month, 4000.65, 719.16, 720.50, 720.50, 721.83},
        {2, PayPeriod::day, 150.14, 29.04, 29.09, 29.09, 29.13},
        {3, PayPeriod::week, 1000.67, 187.83, 188.16, 188.16, 188.47},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.table);
        const tables::TaxTable& t = tables::tax_table(r.table);
        // The bounds are offset + step x n in doubles: equal to the pfennig.
        EXPECT_NEAR(tables::first_bracket(r.bound - 0.001, t.offset, t.step), r.bound, 1e-9);
        const double low = r.bound - t.step + 0.01;
        const auto tax = [&](double wage) { return payroll::period_wage_tax({wage, 1, 1, r.period, 1, 0, 0, 0, 0}); };
        EXPECT_EQ(tax(low - 0.01), r.below);
        EXPECT_EQ(tax(low), r.low);
        EXPECT_EQ(tax(r.bound), r.high);
        EXPECT_EQ(tax(r.bound + 0.01), r.above);
    }
}

TEST(LawTables, FirstBracketOfEveryWageTaxTable) {
    struct Row {
        int table;
        double from, first;
    };
    const Row rows[] = {
        {1, 4.65, 4.65}, {1, 4.66, 9.15}, {1, 0, 0.15},       // 4.65 - 4.50
        {2, 0, 0.14},    {2, 0.15, 0.29}, {3, 0, 0.02},       // 1.07 - 1.05
        {3, 1.08, 2.12}, {4, 0, 1.99},    {4, 56, 109.99},    // 55.99 - 54; 55.99 + 54
        {5, 4.66, 9.15}, {6, 0.15, 0.29}, {7, 1.08, 2.12}, {8, 56, 109.99},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "table " << r.table << " from " << r.from);
        const tables::TaxTable& t = tables::tax_table(r.table);
        EXPECT_NEAR(tables::first_bracket(r.from, t.offset, t.step), r.first, 1e-9);
    }
}

TEST(LawTables, IncomeTaxRowsAreTariffSteps) {
    struct Row {
        int table;
        double from, to;
        double first_lower, first_upper, last_lower, last_upper, last_tax;
        int rows;
    };
    const Row rows[] = {
        // From 0 the Grundtabelle starts at the first taxed step 5616, the Splittingtabelle
        // at 2 x 5616; 5616 to 6000 is nine steps, the last 6048 to 6101: INT(1149.12) - 1067.
        {9, 0, 0, 5616, 5669, 5616, 5669, 0, 1},
        {10, 0, 0, 11232, 11339, 11232, 11339, 0, 1},
        // To 5617: the first row's income 5616 is below it, so a second row 5670 to 5723
        // follows (INT(1077.3) - 1067 = 10); Splitting to 11233: 11340 to 11447, 2 x 10.
        {9, 0, 5617, 5616, 5669, 5670, 5723, 10, 2},
        {10, 0, 11233, 11232, 11339, 11340, 11447, 20, 2},
        {9, 5616, 6000, 5616, 5669, 6048, 6101, 82, 9},
        {9, 6000, 6000, 5994, 6047, 5994, 6047, 71, 1},  // INT(1138.86) - 1067
        // 20000 Splitting: half 10000 -> step 9990, doubled 19980 to 20087; 2 x 836.
        {10, 20000, 20000, 19980, 20087, 19980, 20087, 1672, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "table " << r.table << " from " << r.from << " to " << r.to);
        tables::IncomeTaxRowFeed feed(tables::tax_table(r.table), r.from, r.to);
        tables::IncomeTaxRow row = feed.next();
        EXPECT_EQ(row.lower, r.first_lower);
        EXPECT_EQ(row.upper, r.first_upper);
        int n = 1;
        while (!row.last && n < 100) {
            row = feed.next();
            ++n;
        }
        EXPECT_EQ(n, r.rows);
        EXPECT_EQ(row.lower, r.last_lower);
        EXPECT_EQ(row.upper, r.last_upper);
        EXPECT_EQ(row.tax, r.last_tax);
    }
}

}  // namespace
