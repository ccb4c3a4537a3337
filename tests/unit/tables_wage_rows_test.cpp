// The wage tax rows computed ahead on worker threads against the plain order of the
// printout: one case carried from pass to pass and from row to row, each row formatted on
// its own, the page breaks counted by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payroll/payroll.h"
#include "tables/table_rows.h"
#include "tables/wage_rows.h"
#include "payroll_test_master_data.h"

namespace {

payroll::PayrollCase table_case(double kind, double period, double age_relief, double pension = 0) {
    payroll::PayrollCase c;
    c.wage_tax_only = true;
    c.table_kind = kind;
    c.pay_period_table = period;
    c.period_count = period == 2 || period == 3 ? 1 : 0;
    c.age_relief = age_relief;
    c.pension_payments = pension;
    return c;
}

std::string crlf(const std::string& lines) {
    std::string out;
    for (char ch : lines) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

struct Range {
    double kind, period, age_relief, pension, offset, step, from, to;
};

TEST(WageRows, BlocksAheadOnThreadsMatchTheRowsOneByOne) {
    // Ranges longer than several blocks, so block seams and page ends meet in every way.
    const Range ranges[] = {
        {1, 1, 0, 0, 4.65, 4.5, 0, 6000},           // monthly general, low wages up to the zones
        {2, 4, 0, 0, 55.99, 54, 50000, 130000},     // yearly special
        {1, 2, 1, 3.5, 0.14, 0.15, 0, 200},         // daily with an age relief and pensions
        {2, 2, 0, 0, 0.14, 0.15, 0, 900},           // a block whose first row ends a page (row 5632 = 512 x 11)
        {1, 1, 0, 0, 4.65, 4.5, 9899000, 9900010},  // past the end bound
        {1, 3, 0, 0, 1.07, 1.05, 500, 400},         // to below from: one row
    };
    tables::PageLayout layout;
    layout.rows_per_page = 11;
    layout.page_end = {"\x0c"};
    layout.heading = {"Kopf 1", "Kopf 2"};
    const payroll::MasterData m = payroll_test_master_data();
    for (const Range& r : ranges) {
        // A reader that writes in large batches: the whole range is computed ahead at once.
        constexpr std::size_t kLargeBatch = std::size_t{4} << 20;
        for (auto [workers, batch] : {std::pair{1u, std::size_t{0}}, {2u, std::size_t{0}}, {5u, std::size_t{0}}, {5u, kLargeBatch}}) {
            SCOPED_TRACE(testing::Message() << "table kind " << r.kind << " period " << r.period << " from " << r.from
                                            << ", " << workers << " workers, batches of " << batch);
            const double first = tables::first_bracket(r.from, r.offset, r.step);
            const payroll::PayrollCase inputs = table_case(r.kind, r.period, r.age_relief, r.pension);

            std::string want;
            double last_tax = 0;
            payroll::PayrollCase c = inputs;
            c.taxable_wage = first;
            for (long row = 1;; ++row) {
                tables::WageTaxes taxes{};
                tables::compute_wage_row(c, m, taxes);
                std::string lines;
                tables::format_wage_row(lines, c.taxable_wage, taxes);
                want += crlf(lines) + "\r\n";
                last_tax = c.wage_tax;
                if (r.to <= c.taxable_wage || c.taxable_wage > 9900000) break;
                if (row % 11 == 0) want += "\x0c\r\nKopf 1\r\nKopf 2\r\n";
                c.taxable_wage = c.taxable_wage + r.step;
                c.child_allowances = 0;
            }

            tables::WageRowFeed feed(inputs, first, r.step, r.to, 9900000, layout, workers, {}, batch);
            std::string got;
            std::vector<std::size_t> block_lines;
            for (;;) {
                const tables::WageBlock b = feed.next();
                ASSERT_FALSE(b.line_ends.empty());
                for (std::size_t i = 0; i < b.line_ends.size(); ++i) {
                    const std::size_t start = i == 0 ? 0 : b.line_ends[i - 1];
                    ASSERT_EQ(b.bytes().substr(b.line_ends[i] - 2, 2), "\r\n");
                    ASSERT_EQ(b.bytes().substr(start, b.line_ends[i] - 2 - start).find('\n'), std::string::npos);
                }
                ASSERT_EQ(b.line_ends.back(), b.bytes().size());
                got += b.bytes();
                block_lines.push_back(b.line_ends.size());
                if (b.last) {
                    EXPECT_EQ(b.last_wage_tax, last_tax);
                    break;
                }
            }
            EXPECT_EQ(got, want);
            EXPECT_EQ(block_lines.front(), 5u);  // the first block: one row, the printer starts at once
        }
    }
}

TEST(WageRows, RowsWrittenInPlaceMatchTheFormattedRows) {
    // Everyday amounts in place, and those the quick way of the mask leaves to the digits:
    // a rounding tie, a value too wide for the mask, a negative one.
    const double bounds[] = {4.65, 4000.65, 9900000, 1234.565, 12345678.9, -3};
    for (double bound : bounds) {
        SCOPED_TRACE(bound);
        tables::WageTaxes taxes{};
        payroll::wage_tax_row({bound, 0, 1, payroll::PayPeriod::month}, taxes);
        taxes[7] = 0.125;  // a tie of the last place
        std::string lines;
        tables::format_wage_row(lines, bound, taxes);
        std::string out = "vorher\r\n";
        std::vector<std::uint32_t> ends;
        tables::append_printed_row(out, ends, bound, taxes);
        EXPECT_EQ(out, "vorher\r\n" + crlf(lines) + "\r\n");
        ASSERT_EQ(ends.size(), 5u);
        EXPECT_EQ(ends.back(), out.size());
    }
}

TEST(WageRows, WithoutPageBreaksABlockSplitsIntoItsRows) {
    const payroll::PayrollCase inputs = table_case(2, 3, 0);
    tables::WageRowFeed feed(inputs, 1.07, 1.05, 1000, 9900000);
    double bound = 1.07;
    for (;;) {
        const tables::WageBlock b = feed.next();
        ASSERT_EQ(b.line_ends.size() % 5, 0u);
        for (std::size_t row = 0; row < tables::row_count(b); ++row, bound = bound + 1.05) {
            tables::WageTaxes taxes{};
            payroll::WageTaxInputs in = payroll::wage_tax_inputs_of(inputs);
            in.wage = bound;
            payroll::wage_tax_row(in, taxes);
            std::string want;
            tables::format_wage_row(want, bound, taxes);
            std::string got;
            for (std::string_view l : tables::row_lines(b, row)) (got += l) += '\n';
            ASSERT_EQ(got, want) << bound;
        }
        if (b.last) break;
    }
    EXPECT_GT(bound, 1000);
}

TEST(WageRows, AFeedLeftEarlyStopsItsWorkers) {
    // A table far too long to finish: leaving after two blocks must not wait for it.
    tables::WageRowFeed feed(table_case(1, 1, 0), 4.65, 4.5, 9000000, 9900000);
    EXPECT_FALSE(feed.next().last);
    EXPECT_FALSE(feed.next().last);
}

TEST(WageRows, TheCoresOfTheAffinity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(tables::usable_cores(), static_cast<unsigned>(CPU_COUNT(&set)));
}

}  // namespace
