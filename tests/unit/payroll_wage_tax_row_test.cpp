// The 28 wage taxes of a table row at once against 28 single calls, as raw bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "payroll/payroll.h"

namespace {

using payroll::PayPeriod;
using payroll::WageTaxInputs;

// The row's taxes one call at a time, in the row's order.
payroll::WageTaxRow one_by_one(WageTaxInputs in) {
    payroll::WageTaxRow out{};
    std::size_t i = 0;
    in.child_allowances = 0;
    for (double tax_class : payroll::kTableChildlessClasses) {
        in.tax_class = tax_class;
        out[i++] = payroll::period_wage_tax(in);
    }
    for (double tax_class = 1; tax_class <= 4; ++tax_class) {
        in.tax_class = tax_class;
        for (double children : payroll::kTableChildAllowances) {
            in.child_allowances = children;
            out[i++] = payroll::period_wage_tax(in);
        }
    }
    return out;
}

// Stops at the first row that differs, naming the pass.
::testing::AssertionResult same_row(const WageTaxInputs& in) {
    payroll::WageTaxRow row{};
    payroll::wage_tax_row(in, row);
    const payroll::WageTaxRow want = one_by_one(in);
    for (std::size_t i = 0; i < row.size(); ++i)
        if (std::bit_cast<std::uint64_t>(row[i]) != std::bit_cast<std::uint64_t>(want[i]))
            return ::testing::AssertionFailure()
                   << "wage " << in.wage << " kind " << in.table_kind << " period " << static_cast<int>(in.pay_period)
                   << " count " << in.period_count << " allowance " << in.tax_free_allowance << " age "
                   << in.age_relief << " pension " << in.pension_payments << ": pass " << i + 1 << " gives "
                   << row[i] << ", not " << want[i];
    return ::testing::AssertionSuccess();
}

struct Table {
    PayPeriod period;
    double offset, step;
};
constexpr Table kTables[] = {
    {PayPeriod::month, 4.65, 4.5}, {PayPeriod::day, 0.14, 0.15}, {PayPeriod::week, 1.07, 1.05}, {PayPeriod::year, 55.99, 54}};

TEST(WageTaxRow, EveryBracketOfTheLowAndMiddleWagesOfEveryTable) {
    // Up to well past the top of the progressive zone (120042 a year), for the general and
    // the special tables.
    for (const Table& t : kTables) {
        const double top = 150000 * t.step / 54;
        for (double kind : {1, 2}) {
            const bool counted = t.period == PayPeriod::day || t.period == PayPeriod::week;
            WageTaxInputs in{0, 0, kind, t.period, counted ? 1.0 : 0.0};
            for (double bound = t.offset; bound < top; bound = bound + t.step) {
                in.wage = bound;
                ASSERT_TRUE(same_row(in));
            }
        }
    }
}

TEST(WageTaxRow, RandomRowsOfEveryTableWithEveryInput) {
    // Any wage up to the end of the tables, all four table kinds, counts, Freibeträge, age
    // relief and pension payments (which give the relief's second pass a wage of its own),
    // and a pay period that is none.
    std::mt19937_64 rng(1995);
    auto pick = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const PayPeriod periods[] = {PayPeriod::none, PayPeriod::month, PayPeriod::day, PayPeriod::week, PayPeriod::year};
    for (int i = 0; i < 200000; ++i) {
        WageTaxInputs in;
        in.pay_period = periods[rng() % 5];
        in.table_kind = static_cast<double>(rng() % 6);
        in.period_count = static_cast<double>(rng() % 4);
        const double scale = rng() % 4 == 0 ? 9900000 : rng() % 2 ? 20000 : 2000;
        in.wage = std::floor(pick(0, scale) * 100) / 100;
        if (rng() % 4 == 0) in.tax_free_allowance = std::floor(pick(0, in.wage) * 100) / 100;
        if (rng() % 3 == 0) in.age_relief = 1;
        if (rng() % 3 == 0) in.pension_payments = std::floor(pick(0, in.wage) * 100) / 100;
        if (rng() % 50 == 0) in.wage = -in.wage;
        ASSERT_TRUE(same_row(in));
    }
}

}  // namespace
