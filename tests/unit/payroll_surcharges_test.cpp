// Solidaritätszuschlag and Kirchensteuer.
#include <gtest/gtest.h>

#include <cmath>

#include "payroll/payroll.h"
#include "payroll_test_master_data.h"
#include "test_support.h"

namespace {

using payroll::solidarity_surcharge_of;

using namespace pay_period_names;

TEST(PayrollSurcharges, SolidaritySurcharge) {
    struct Row { double tax, tax_class, period, count, surcharge; };
    const Row rows[] = {
        // monthly, class I: Freigrenze 111, then at most 20 % of the excess
        {111, 1, month, 1, 0},
        {111.01, 1, month, 1, 0},
        {130, 1, month, 1, 3.80},
        {200, 1, month, 1, 15.00},
        {720.50, 1, month, 1, 54.03},
        // monthly, class III: Freigrenze 222
        {222, 3, month, 1, 0},
        {250, 3, month, 1, 5.60},
        {436.16, 3, month, 1, 32.71},
        // days and weeks: limit times the count
        {29.09, 1, day, 1, 2.18},
        {5 * 29.09, 1, day, 5, 10.90},
        {188.16, 1, week, 1, 14.11},
        {50, 1, day, 0, 3.75},  // count 0: no limit at all
        // class III: Freigrenze 7.40 a day, 51.80 a week, times the count
        {5, 1, day, 1, 0.25},
        {5, 3, day, 1, 0},
        {10, 3, day, 1, 0.51},
        {14.80, 3, day, 2, 0},
        {20, 3, day, 2, 1.03},
        {40, 1, week, 1, 2.82},
        {40, 3, week, 1, 0},
        {60, 3, week, 1, 1.64},
        {103.60, 3, week, 2, 0},
        {110, 3, week, 2, 1.28},
        // yearly
        {1332, 1, year, 0, 0},
        {1500, 1, year, 0, 33.60},
        {3000, 3, year, 0, 67.20},
        {8646, 1, year, 0, 648.45},
        // no pay period: no limit
        {100, 1, 0, 0, 7.50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tax " << r.tax << " class " << r.tax_class
                                        << " period " << r.period << " count " << r.count);
        EXPECT_EQ(solidarity_surcharge_of(r.tax, r.tax_class, r.period, r.count), r.surcharge);
    }
}

TEST(PayrollSurcharges, ChurchTax) {
    struct Row {
        double tax_class, period, children, wage_tax, church_taxable;
        double reduction, church_tax;
        double rate = 9;
    };
    const Row rows[] = {
        {1, month, 0, 720.50, 1, 0, 64.84},
        {1, month, 1, 622.50, 1, 25.00, 53.77},
        {4, month, 1, 671.00, 1, 12.50, 59.26},   // class IV: half the reduction
        {5, month, 1, 1168.16, 1, 0, 105.13},     // classes V and VI: none
        {6, month, 2, 1243.16, 1, 0, 111.88},
        {1, year, 1, 7470, 1, 300, 645.30},
        {1, month, 3, 0, 1, 75, 0},               // reduction above the tax: 0, not negative
        {1, month, 0, 720.50, 0, 0, 0},           // not liable
        {1, 0, 2, 100, 1, 0, 9.00},               // no pay period: no reduction
        {1, month, 1, 0, 1, 25.00, 0, 0},         // rate 0 times a negative base: 0, not -0
    };
    payroll::MasterData m = payroll_test_master_data();
    for (const Row& r : rows) {
        m.church_tax_rate = r.rate;
        SCOPED_TRACE(testing::Message() << "class " << r.tax_class << " period " << r.period
                                        << " children " << r.children << " tax " << r.wage_tax
                                        << " liable " << r.church_taxable << " rate " << r.rate);
        payroll::PayrollCase c;
        c.tax_class = r.tax_class;
        c.pay_period_table = r.period;
        c.child_allowances = r.children;
        c.wage_tax = r.wage_tax;
        c.church_taxable = r.church_taxable;
        c.church_child_reduction = 99;  // left over from an earlier case
        c.church_tax = 99;
        payroll::church_tax_step(c, m);
        EXPECT_EQ(c.church_child_reduction, r.reduction);
        EXPECT_EQ(c.church_tax, r.church_tax);
        EXPECT_FALSE(std::signbit(c.church_tax));  // the amount mask would show "-0.00"
    }
}

TEST(PayrollSurcharges, ChurchTaxReductionByDaysAndWeeks) {
    struct Row { double tax_class, period, count, children, reduction; };
    const Row rows[] = {
        {1, day, 5, 1, 4.14},    // 0.83 x 5 lands a hair below 4.15 and is cut
        {1, week, 2, 1, 11.66},  // 5.83 a week
        {4, week, 1, 1, 2.91},   // half of 5.83, cut to the pfennig
        {1, day, 0, 2, 0},       // count used as it is
    };
    const payroll::MasterData m = payroll_test_master_data();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.tax_class << " period " << r.period
                                        << " count " << r.count << " children " << r.children);
        payroll::PayrollCase c;
        c.tax_class = r.tax_class;
        c.pay_period_table = r.period;
        c.period_count = r.count;
        c.child_allowances = r.children;
        c.wage_tax = 100;
        payroll::church_tax_step(c, m);
        EXPECT_EQ(c.church_child_reduction, r.reduction);
    }
}

}  // namespace
