// Nettolohnberechnung: one pass over a case and the net-to-gross search.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "payroll/payroll.h"
#include "payroll_test_master_data.h"

namespace {

using payroll::calculate_case;
using payroll::CalculationEnd;
using payroll::PassEnd;
using payroll::start_calculation;

// Cuts to three decimals instead of rounding, so a net a hair below the wanted one does not count
// as equal: 1999.9996 becomes 1999.999 here, while to_pfennig makes it 2000.00.
double tenths_of_pfennig(double x) { return std::floor(1000 * x) / 1000; }
double to_pfennig(double x) { return std::round(100 * x) / 100; }

class PayrollNetPay : public testing::Test {
protected:
    payroll::MasterData m = payroll_test_master_data();
};

TEST_F(PayrollNetPay, GrossToNet) {
    payroll::PayrollCase c = monthly_class_i_case(4000);
    // The deduction reaches only the payout, 2364.63 - 200 = 2164.63; the net wage equals that of
    // the run without it further down.
    c.deduction_or_addition = -200;
    EXPECT_EQ(calculate_case(c, m), PassEnd::complete);
    EXPECT_EQ(c.wage_tax, 720.50);
    EXPECT_EQ(c.solidarity_surcharge, 54.03);
    EXPECT_EQ(c.church_tax, 64.84);
    EXPECT_EQ(c.health_contribution, 268.00);
    EXPECT_EQ(c.pension_contribution, 372.00);
    EXPECT_EQ(c.unemployment_contribution, 130.00);
    EXPECT_EQ(c.care_contribution, 20.00);
    EXPECT_EQ(to_pfennig(c.chamber_contribution), 6.00);
    // The eight amounts above add up to 1635.37, which leaves 2364.63 of 4000. The chamber
    // contribution enters the sum uncut, so the net needs rounding before an exact comparison.
    EXPECT_EQ(to_pfennig(c.net_wage), 2364.63);
    EXPECT_LT(c.net_wage, 2364.63);  // the chamber contribution sits a trifle above 6.00
    EXPECT_EQ(to_pfennig(c.payout), 2164.63);
}

TEST_F(PayrollNetPay, NetWageUsesGrossWageTaxesUseTaxableWage) {
    struct Row { double church_taxable, gross, taxable, insurable, net; };
    // Both rows are shifts of the 2364.63 above: without church tax its 64.84 stays in the net,
    // and 500 more gross alone adds exactly 500. The chamber contribution therefore must not
    // follow the gross wage, as 0.15 % of 4500 would take 0.75 more.
    const Row rows[] = {
        {0, 4000, 4000, 4000, 2429.47},
        // 500 more gross that neither tax nor insurance sees
        {1, 4500, 4000, 4000, 2864.63},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "church " << r.church_taxable << " gross " << r.gross);
        payroll::PayrollCase c = monthly_class_i_case(r.gross);
        c.church_taxable = r.church_taxable;
        c.taxable_wage = r.taxable;
        c.insurable_wage = r.insurable;
        calculate_case(c, m);
        EXPECT_EQ(to_pfennig(c.net_wage), r.net);
    }
}

TEST_F(PayrollNetPay, GrossToNetStartRunsOnePass) {
    payroll::PayrollCase c = monthly_class_i_case(4000);
    int calls = 0;
    // The callback runs once per completed pass in this direction too, so its count has to agree
    // with result.trials.
    const auto result = start_calculation(c, m, [&](const payroll::PayrollCase&) { ++calls; });
    EXPECT_EQ(result.end, CalculationEnd::full_pass);
    EXPECT_EQ(result.trials, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.gross_wage, 4000);
    EXPECT_EQ(to_pfennig(c.net_wage), 2364.63);
}

// A result set that no pass of the cases below would produce.
void mark_results(payroll::PayrollCase& c) {
    // Holding addresses lets one loop overwrite the case's own fields. A result missing from this
    // list would not carry the -1 that the tests below look for.
    double* fields[] = {&c.wage_tax, &c.solidarity_surcharge, &c.church_child_reduction,
                        &c.church_tax, &c.health_ceiling, &c.pension_ceiling,
                        &c.health_contribution, &c.pension_contribution,
                        &c.unemployment_contribution, &c.care_contribution,
                        &c.chamber_contribution, &c.net_wage, &c.payout};
    for (double* f : fields) *f = -1;
}

TEST_F(PayrollNetPay, WageTaxOnlyLeavesTheLaterResultsUntouched) {
    payroll::PayrollCase c = monthly_class_i_case(4000);
    mark_results(c);
    c.wage_tax_only = true;
    EXPECT_EQ(calculate_case(c, m), PassEnd::after_wage_tax);
    EXPECT_EQ(c.wage_tax, 720.50);
    EXPECT_EQ(c.solidarity_surcharge, -1);
    EXPECT_EQ(c.church_child_reduction, -1);
    EXPECT_EQ(c.church_tax, -1);
    EXPECT_EQ(c.health_ceiling, -1);
    EXPECT_EQ(c.pension_ceiling, -1);
    EXPECT_EQ(c.health_contribution, -1);
    EXPECT_EQ(c.pension_contribution, -1);
    EXPECT_EQ(c.unemployment_contribution, -1);
    EXPECT_EQ(c.care_contribution, -1);
    EXPECT_EQ(c.chamber_contribution, -1);
    EXPECT_EQ(c.net_wage, -1);
    EXPECT_EQ(c.payout, -1);
    EXPECT_TRUE(c.wage_tax_only);  // the main menu clears it, not the pass
}

TEST_F(PayrollNetPay, SilentRunStopsBeforeTheNetWageAndClearsItself) {
    payroll::PayrollCase c = monthly_class_i_case(4000);
    mark_results(c);
    c.silent_run = true;
    int calls = 0;
    const auto result = start_calculation(c, m, [&](const payroll::PayrollCase&) { ++calls; });
    // This end comes later than the one after the wage tax: the care and chamber contributions are
    // already computed, while net wage and payout keep their marks. The flag is reset, so the next
    // start is not silent as well.
    EXPECT_EQ(result.end, CalculationEnd::early_end);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(c.silent_run);
    EXPECT_EQ(c.care_contribution, 20.00);
    EXPECT_EQ(to_pfennig(c.chamber_contribution), 6.00);
    EXPECT_EQ(c.net_wage, -1);
    EXPECT_EQ(c.payout, -1);
}

struct Trial { double gross, taxable, insurable, step, net; };

std::vector<Trial> search(payroll::PayrollCase& c, const payroll::MasterData& m, payroll::CalculationResult& result) {
    std::vector<Trial> trials;
    c.direction = payroll::Direction::net_to_gross;
    // The case changes from trial to trial and arrives by reference, so the figures are copied out
    // here. The step recorded is the one that leads to the next trial.
    result = start_calculation(c, m, [&](const payroll::PayrollCase& t) {
        trials.push_back({t.gross_wage, t.taxable_wage, t.insurable_wage, t.gross_step, t.net_wage});
    });
    return trials;
}

TEST_F(PayrollNetPay, NetToGrossFindsTheGrossWage) {
    payroll::PayrollCase c = monthly_class_i_case(2000);
    c.taxable_wage = 0;  // the search seeds both from the wanted net
    c.insurable_wage = 0;
    payroll::CalculationResult result{};
    const auto trials = search(c, m, result);

    EXPECT_EQ(result.end, CalculationEnd::matched);
    EXPECT_EQ(result.trials, 20);
    ASSERT_EQ(trials.size(), 20u);
    // The first gross is one and a half times the wanted net, and the step is half of that gross:
    // 2000 gives 3000 and 1500.
    EXPECT_EQ(trials[0].gross, 3000);
    EXPECT_EQ(trials[0].step, 1500);
    EXPECT_EQ(trials[1].gross, 4500);  // 3000 nets too little: up by the whole step
    EXPECT_EQ(trials[1].step, 750);
    for (const Trial& t : trials) {
        EXPECT_EQ(t.taxable, t.gross);
        EXPECT_EQ(t.insurable, t.gross);
    }
    // The last trial is left out because it is the match; an earlier hit would mean the search ran
    // past it. Writing i + 1 < size also avoids the unsigned wrap that size - 1 has on an empty
    // vector.
    for (std::size_t i = 0; i + 1 < trials.size(); ++i) {
        EXPECT_NE(tenths_of_pfennig(trials[i].net), 2000.000) << "trial " << i + 1;
    }

    EXPECT_EQ(c.wanted_net, 2000);
    EXPECT_EQ(c.gross_wage, 2000);  // the form shows the entered net again
    EXPECT_EQ(c.found_gross, trials.back().gross);
    EXPECT_EQ(to_pfennig(c.found_gross), 3236.20);
    EXPECT_EQ(tenths_of_pfennig(c.net_wage), 2000.000);
    EXPECT_EQ(c.taxable_wage, c.found_gross);
}

TEST_F(PayrollNetPay, NetToGrossSeedsClassesVAndVISixfold) {
    for (double tax_class : {5.0, 6.0}) {
        SCOPED_TRACE(testing::Message() << "class " << tax_class);
        payroll::PayrollCase c = monthly_class_i_case(1500);
        c.tax_class = tax_class;
        payroll::CalculationResult result{};
        const auto trials = search(c, m, result);
        ASSERT_FALSE(trials.empty());
        // 6 x 1500 = 9000, and the step is again half the first gross.
        EXPECT_EQ(trials[0].gross, 9000);
        EXPECT_EQ(trials[0].step, 4500);
        EXPECT_EQ(result.end, CalculationEnd::matched);
        EXPECT_EQ(tenths_of_pfennig(c.net_wage), 1500.000);
    }
}

TEST_F(PayrollNetPay, WantedNetOfZeroMatchesAtOnce) {
    payroll::PayrollCase c = monthly_class_i_case(0);
    payroll::CalculationResult result{};
    // A wanted net of 0 seeds a gross of 0, whose net is 0 too, so the first pass already matches.
    const auto trials = search(c, m, result);
    EXPECT_EQ(result.end, CalculationEnd::matched);
    EXPECT_EQ(result.trials, 1);
    EXPECT_EQ(c.found_gross, 0);
    EXPECT_EQ(c.gross_wage, 0);
}

TEST_F(PayrollNetPay, UnreachableWantedNetEndsWithoutMatch) {
    for (double wanted : {-100.0, -0.01, -5000.0}) {
        SCOPED_TRACE(testing::Message() << "wanted " << wanted);
        payroll::PayrollCase c = monthly_class_i_case(wanted);
        payroll::CalculationResult result{};
        const auto trials = search(c, m, result);
        EXPECT_EQ(result.end, CalculationEnd::no_match);
        EXPECT_GT(result.trials, 1);
        EXPECT_LE(result.trials, payroll::max_search_trials);
        // Trials are reported even when none matches. found_gross then holds the last gross tried,
        // not an answer, so a caller has to look at end first.
        EXPECT_EQ(static_cast<int>(trials.size()), result.trials);
        EXPECT_EQ(c.gross_wage, wanted);
        EXPECT_EQ(c.found_gross, trials.back().gross);
    }
}

}  // namespace
