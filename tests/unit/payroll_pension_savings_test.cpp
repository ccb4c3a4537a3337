/*
 * Checks the flat taxes on a contribution: 15 % wage tax, then surcharge and church tax taken from
 * that tax and each cut to the pfennig, and their total.
 */
#include <gtest/gtest.h>

#include "format/format.h"
#include "payroll/pension_savings.h"

TEST(FlatTaxes, OnTheContribution) {
    struct Case { double contribution, church_taxable, rate, wage_tax, surcharge, church, total; };
    const Case cases[] = {
        {200, 1, 7, 30.00, 2.25, 2.10, 34.35},
        {200, 0, 7, 30.00, 2.25, 0, 32.25},
        {8, 1, 0, 1.2, 0.09, 0, 1.29},  // 0.075 itself would give 0.08 after the cut
        {0, 1, 7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contribution);
        const payroll::FlatTaxes t = payroll::flat_taxes(c.contribution, c.church_taxable, c.rate);
        EXPECT_DOUBLE_EQ(t.wage_tax, c.wage_tax);
        EXPECT_EQ(t.solidarity_surcharge, c.surcharge);
        EXPECT_EQ(t.church_tax, c.church);
        EXPECT_EQ(format::amount(t.total), format::amount(c.total));
    }
    // 33.33 DM: the flat wage tax 4.9995 enters the sum unrounded.
    const payroll::FlatTaxes t = payroll::flat_taxes(33.33, 1, 7);
    EXPECT_EQ(t.solidarity_surcharge, 0.37);
    // 7 % of 4.9995 is 0.349965, which is cut to 0.34; rounding would give 0.35.
    EXPECT_EQ(t.church_tax, 0.34);
    // The comparison is exact, so the order of these additions matters.
    EXPECT_EQ(t.total, 0.34 + 0.15 * 33.33 + 0.37);
    EXPECT_EQ(format::amount(t.total), "      5.71");
}
