// Einkommensteuertarif 1995: Grundtabelle, Splittingtabelle and the class V/VI variant.
#include <gtest/gtest.h>

#include "payroll/payroll.h"

namespace {

using payroll::tariff_tax;

TEST(PayrollTariff, TaxByZoneAndTariffClass) {
    struct Row { double income, tariff_class, tax; };
    const Row rows[] = {
        // tariff class 0: never any tax
        {1000000, 0, 0},
        {50000, 0, 0},
        // negative income
        {-5000, 1, 0},
        {-5000, 3, 0},
        // Grundtabelle, across the overlapping zone limits
        {5616, 1, 0},
        {5669.99, 1, 0},
        {5670, 1, 10},
        {8153, 1, 472},
        {8154, 1, 482},
        {8207, 1, 482},
        {9990, 1, 836},
        {10000, 1, 836},
        {20000, 1, 2943},
        {50000, 1, 11084},
        {120041, 1, 40751},
        {120042, 1, 40780},
        // Splittingtabelle
        {11286, 3, 0},
        {16000, 3, 902},
        {20000, 3, 1672},
        {100000, 3, 22168},
        // classes V and VI: half the income without stepping
        {20000, 5, 1676},
        {20000, 6, 1676},
        {16000, 5, 906},
        // any other class is the Grundtabelle
        {20000, 2, 2943},
        {20000, 4, 2943},
        {20000, 7, 2943},
        {8154, 4, 482},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "income " << r.income << " class " << r.tariff_class);
        EXPECT_EQ(tariff_tax(r.income, r.tariff_class).tax, r.tax);
    }
}

TEST(PayrollTariff, SteppedIncomeIsTheLowerBoundOfTheStep) {
    struct Row { double income, tariff_class, stepped; };
    const Row rows[] = {
        {5669.99, 1, 5616},
        {5616, 1, 5616},
        {8207, 1, 8154},
        {9990, 1, 9990},
        {10000, 1, 9990},
        {6000, 1, 5994},
        {11286, 3, 5616},  // of half the income
        {11232, 3, 5616},
        {20000, 5, 10000}, // class V/VI: half, unstepped
        {16001, 6, 8000.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "income " << r.income << " class " << r.tariff_class);
        EXPECT_EQ(tariff_tax(r.income, r.tariff_class).stepped_income, r.stepped);
    }
}

TEST(PayrollTariff, EveryIncomeOfOneStepHasTheSameTax) {
    // The formulas take the stepped income, never the income itself.
    for (double base : {5616.0, 8154.0, 9990.0, 50004.0, 120042.0}) {
        const double tax = tariff_tax(base, 1).tax;
        for (double extra : {0.01, 17.5, 53.99}) {
            SCOPED_TRACE(testing::Message() << base << " + " << extra);
            EXPECT_EQ(tariff_tax(base + extra, 1).tax, tax);
        }
    }
}

}  // namespace
