// Many cases worked in turns (calculate_cases) against each case on its own: the same
// bits in every figure, whatever mix of cases shares a stage.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "payroll/form_case.h"
#include "payroll/payroll.h"
#include "payroll_test_master_data.h"

namespace {

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// 700 cases, more than one stage or part holds and the last part short: every pay period
// (and none), day and week counts of 0 to 3, the four table kinds, classes 0 to 6, child
// allowances, a Freibetrag, pension payments and the age relief (so that the stepped wages
// with and without the age allowances differ and the relief's second pass runs), each
// insurance and church flag, funds 0 to 5, wages from 0 to well above the ceilings.
std::vector<payroll::PayrollCase> mixed_cases() {
    std::vector<payroll::PayrollCase> cases;
    for (int i = 0; i < 700; ++i) {
        payroll::PayrollCase c = monthly_class_i_case(37.17 * i * (1 + i % 13));
        c.pay_period_table = i % 5;
        c.period_count = (i / 5) % 4;
        c.table_kind = 1 + (i / 3) % 4;
        c.tax_class = i % 7;
        c.child_allowances = (i % 9) / 2.0;
        c.tax_free_allowance = i % 11 == 0 ? 150 : 0;
        c.pension_payments = i % 4 == 1 ? 800 + i : 0;
        c.age_relief = i % 3 == 0 ? 1 : 0;
        c.fund_choice = i % 6;
        c.pension_insured = i % 2;
        c.unemployment_insured = (i / 2) % 2;
        c.care_insured = (i / 4) % 2;
        c.church_taxable = (i / 8) % 2;
        c.taxable_wage = c.gross_wage - (i % 5) * 10;
        c.deduction_or_addition = i % 6 == 2 ? -25 : 0;
        cases.push_back(c);
    }
    return cases;
}

TEST(PayrollCasesInTurns, EachPassAsOnItsOwnRunFlagsIncluded) {
    const payroll::MasterData m = payroll_test_master_data();
    std::vector<payroll::PayrollCase> alone = mixed_cases();
    for (std::size_t i = 0; i < alone.size(); ++i) {
        alone[i].wage_tax_only = i % 10 == 0;  // stops after the wage tax
        alone[i].silent_run = i % 10 == 5;     // stops before the net wage
    }
    std::vector<payroll::PayrollCase> turns = alone;
    std::vector<payroll::PayrollCase*> each;
    for (payroll::PayrollCase& c : turns) each.push_back(&c);
    for (payroll::PayrollCase& c : alone) payroll::calculate_case(c, m);
    payroll::calculate_cases(each, m);
    for (std::size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        for (double payroll::PayrollCase::*figure : brixo95::kResultRecords)
            EXPECT_TRUE(same_bits(turns[i].*figure, alone[i].*figure)) << turns[i].*figure << " " << alone[i].*figure;
        for (double payroll::PayrollCase::*working : {&payroll::PayrollCase::church_child_reduction,
                                                      &payroll::PayrollCase::health_ceiling,
                                                      &payroll::PayrollCase::pension_ceiling})
            EXPECT_TRUE(same_bits(turns[i].*working, alone[i].*working));
        EXPECT_EQ(turns[i].silent_run, alone[i].silent_run);
    }
}

// The library's results, searches among the passes: each where its case stands.
TEST(PayrollCasesInTurns, ResultsAsCalculateGivesThem) {
    const payroll::MasterData m = payroll_test_master_data();
    std::vector<payroll::PayrollCase> cases = mixed_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i % 7 == 3) cases[i].direction = brixo95::Direction::net_to_gross;  // the gross wage is the wanted net
        cases[i].wage_tax_only = i % 10 == 0;  // run flags, which calculate clears
        cases[i].silent_run = i % 10 == 5;
    }
    std::vector<brixo95::Result> alone;
    for (const payroll::PayrollCase& c : cases) alone.push_back(brixo95::calculate(brixo95::CaseReading{c, {}}, m));
    std::vector<brixo95::Result> turns(cases.size());
    brixo95::calculate_cases(cases, m, turns);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const brixo95::Result &a = alone[i], &t = turns[i];
        for (const brixo95::ResultField& f : brixo95::kResultTable) EXPECT_TRUE(same_bits(t.*f.member, a.*f.member)) << f.name;
        for (double brixo95::Result::*wage : {&brixo95::Result::gross_wage, &brixo95::Result::taxable_wage,
                                             &brixo95::Result::insurable_wage, &brixo95::Result::found_gross})
            EXPECT_TRUE(same_bits(t.*wage, a.*wage));
        EXPECT_EQ(t.trials, a.trials);
        EXPECT_EQ(t.end, a.end);
    }
}

}  // namespace
