// The four old entry points outside tools call with plain doubles: arguments outside the
// form's choices (tax class 2.5 or 8, table kind 0, a pay period table outside 1-4, age
// relief other than exactly 1, negative child allowances, NaN) keep the figures they have
// always given. The expected values are the 1995 program's figures for these arguments,
// checked against the earlier build.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "payroll/payroll.h"

namespace {

const double kNaN = std::nan("");

// Bitwise, so a NaN must stay a NaN and -0 stay -0.
void expect_bits(double got, double want, const char* what) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << what << ": " << got;
}

TEST(PayrollOldEntryPoints, WageTaxOfOddArguments) {
    struct Row {
        double wage, tax_class, table_kind, pay_period_table, period_count, child_allowances, tax_free_allowance,
            age_relief, pension_payments;
        double annual, annual_without_age_allowances, period;
    };
    const Row rows[] = {
        // classes outside 1..6 are taxed by class I
        {3500.55, 2.5, 1, 1, 0, 0, 0, 0, 0, 6945, 6945, 578.75},
        {3500.55, 8, 1, 1, 0, 0, 0, 0, 0, 6945, 6945, 578.75},
        {3500.55, -1, 1, 1, 0, 0, 0, 0, 0, 6945, 6945, 578.75},
        // table kinds outside 1..4 take neither table's figures (1 gives 6945, 2 gives 7470)
        {3500.55, 1, 0, 1, 0, 0, 0, 0, 0, 8036, 8036, 669.65999999999997},
        {3500.55, 1, 5, 1, 0, 0, 0, 0, 0, 8036, 8036, 669.65999999999997},
        // the Altersentlastungsbetrag only for exactly 1; the Versorgungs-Freibetrag always
        {3500.55, 1, 1, 1, 0, 0, 0, 0.5, 500, 6301, 6945, 525.08000000000004},
        {3500.55, 1, 1, 1, 0, 0, 0, 2, 500, 6301, 6945, 525.08000000000004},
        {3500.55, 1, 1, 1, 0, 0, 0, 1, 500, 5257, 6945, 438.07999999999998},
        // a negative child allowance raises the tax (none gives 4174); seven take all of it
        {3500.55, 3, 1, 1, 0, -1, 0, 0, 0, 5066, 5066, 422.16000000000003},
        {3500.55, 3, 1, 1, 0, 7, 0, 0, 0, 0, 0, 0},
        // a pay period table outside 1-4 has no tax
        {3500.55, 1, 1, 2.5, 3, 0, 0, 0, 0, 0, 0, 0},
        {3500.55, 1, 1, 5, 3, 0, 0, 0, 0, 0, 0, 0},
        // a fractional week count with a half child allowance and a weekly Freibetrag
        {700, 1, 1, 3, 2.5, 0.5, 30, 0, 0, 143, 143, 0},
        {kNaN, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {-100, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {1e15, 1, 1, 1, 0, 0, 0, 0, 0, 6359999999974004, 6359999999974004, 529999999997833.69},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "wage " << r.wage << " class " << r.tax_class << " kind " << r.table_kind
                                        << " table " << r.pay_period_table << " count " << r.period_count
                                        << " children " << r.child_allowances << " age " << r.age_relief);
        const auto annual = [&](bool without) {
            return payroll::annual_wage_tax(r.wage, r.tax_class, r.table_kind, r.pay_period_table, r.period_count,
                                            r.child_allowances, r.tax_free_allowance, r.age_relief,
                                            r.pension_payments, without);
        };
        expect_bits(annual(false), r.annual, "annual");
        expect_bits(annual(true), r.annual_without_age_allowances, "annual without age allowances");
        expect_bits(payroll::period_wage_tax(r.wage, r.tax_class, r.table_kind, r.pay_period_table, r.period_count,
                                             r.child_allowances, r.tax_free_allowance, r.age_relief,
                                             r.pension_payments),
                    r.period, "period");
    }
}

TEST(PayrollOldEntryPoints, TariffOfOddClassesAndIncomes) {
    struct Row { double income, tariff_class, tax, stepped_income; };
    const Row rows[] = {
        {50000, 7, 11084, 49950},   {50000, 2.5, 11084, 49950}, {50000, -1, 11084, 49950},
        {50000, 0.5, 11084, 49950}, {50000, kNaN, 11084, 49950}, {50000, 8, 11084, 49950},
        {50000, 5, 8232, 25000},    {-5000, 1, 0, -5022},       {kNaN, 1, 0, kNaN},
        {1e15, 3, 529999999954300, 499999999999986},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "income " << r.income << " class " << r.tariff_class);
        const payroll::TariffResult t = payroll::tariff_tax(r.income, r.tariff_class);
        expect_bits(t.tax, r.tax, "tax");
        expect_bits(t.stepped_income, r.stepped_income, "stepped income");
    }
}

TEST(PayrollOldEntryPoints, SurchargeOfOddArguments) {
    struct Row { double tax, tax_class, pay_period, count, surcharge; };
    const Row rows[] = {
        {250, 2.5, 1, 0, 18.75}, {250, -1, 1, 0, 18.75}, {250, 1, 2.5, 0, 18.75}, {250, 1, 2, -1, 18.75},
        {250, 1, 2, 0.5, 18.75}, {kNaN, 1, 1, 0, 0},     {99.5, 3, 1, 0, 0},      {1000, 7, 4, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tax " << r.tax << " class " << r.tax_class << " table " << r.pay_period
                                        << " count " << r.count);
        expect_bits(payroll::solidarity_surcharge_of(r.tax, r.tax_class, r.pay_period, r.count), r.surcharge,
                    "surcharge");
    }
}

}  // namespace
