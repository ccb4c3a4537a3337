// The wage tax rows computed ahead on worker threads against the plain order of the
// printout: one case carried from pass to pass and from row to row.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "payroll/payroll.h"
#include "tables/table_rows.h"
#include "tables/wage_rows.h"
#include "payroll_test_master_data.h"

namespace {

PayrollCase table_case(double kind, double period, double age_relief) {
    PayrollCase c;
    c.wage_tax_only = true;
    c.table_kind = kind;
    c.pay_period_table = period;
    c.period_count = period == 2 || period == 3 ? 1 : 0;
    c.age_relief = age_relief;
    return c;
}

struct Range {
    double kind, period, age_relief, offset, step, from, to;
};

TEST(WageRows, AheadOnThreadsMatchesOneCaseCarriedThroughTheTable) {
    // Ranges longer than one batch of rows, so batch seams are crossed several times.
    const Range ranges[] = {
        {1, 1, 0, 4.65, 4.5, 0, 6000},      // monthly general, low wages up to the zones
        {2, 4, 0, 55.99, 54, 50000, 130000},  // yearly special
        {1, 2, 3.5, 0.14, 0.15, 0, 200},       // daily with an age relief from the form
        {1, 1, 0, 4.65, 4.5, 9899000, 9900010},  // past the end bound
    };
    const MasterData m = payroll_test_master_data();
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "table kind " << r.kind << " period " << r.period << " from " << r.from);
        const double first = tables::first_bracket(r.from, r.offset, r.step);
        const PayrollCase inputs = table_case(r.kind, r.period, r.age_relief);
        tables::WageRowFeed feed(inputs, m, first, r.step, r.to, 9900000);

        PayrollCase c = inputs;
        c.taxable_wage = first;
        int rows = 0;
        for (;;) {
            tables::WageTaxes taxes{};
            tables::compute_wage_row(c, m, taxes);
            std::string lines;
            tables::format_wage_row(lines, c.taxable_wage, taxes);

            const tables::WageRow row = feed.next();
            ASSERT_EQ(std::bit_cast<std::uint64_t>(row.bound), std::bit_cast<std::uint64_t>(c.taxable_wage)) << rows;
            for (std::size_t i = 0; i < taxes.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>((*row.taxes)[i]), std::bit_cast<std::uint64_t>(taxes[i]))
                    << "row " << rows << " pass " << i + 1;
            std::string fed;
            for (std::string_view l : row.lines) (fed += l) += '\n';
            ASSERT_EQ(fed, lines) << rows;
            ++rows;

            const bool last = r.to <= c.taxable_wage || c.taxable_wage > 9900000;
            ASSERT_EQ(row.last, last) << rows;
            if (last) break;
            c.taxable_wage = c.taxable_wage + r.step;
            c.child_allowances = 0;
        }
        EXPECT_GT(rows, 1);
    }
}

TEST(WageRows, AFeedLeftEarlyStopsItsWorkers) {
    const MasterData m = payroll_test_master_data();
    // A table far too long to finish: leaving after two rows must not wait for it.
    tables::WageRowFeed feed(table_case(1, 1, 0), m, 4.65, 4.5, 9000000, 9900000);
    EXPECT_FALSE(feed.next().last);
    EXPECT_FALSE(feed.next().last);
}

}  // namespace
