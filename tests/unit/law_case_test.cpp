// A whole case and the Direktversicherung's flat taxes, worked from the law by hand in exact
// decimals. Settings: fund 1 13.4 %, care 1.0 %, church tax 9 %, Arbeitskammer 0.15 % from
// 1000 DM, at most 20 DM; a monthly case in class I, general table, all liabilities.
#include <gtest/gtest.h>

#include <cmath>

#include "payroll/brixo95.h"
#include "payroll/payroll.h"
#include "payroll/pension_savings.h"
#include "payroll_test_master_data.h"

namespace {

brixo95::Settings settings() { return payroll_test_master_data(); }

brixo95::Inputs monthly_class_i(double wage) {
    brixo95::Inputs in;
    in.tax_class = brixo95::TaxClass::I;
    in.gross_wage = wage;
    return in;
}

TEST(LawCase, GrossToNetOf4000) {
    // Wage tax 8646 / 12 = 720.50; surcharge 0.075 x 720.50 = 54.0375 -> 54.03; church tax
    // 9 % = 64.845 -> 64.84; health 268.00, pension 372.00, unemployment 130.00, care
    // 20.00; chamber 600 pfennigs x 0.010000000001 = 6.000000000600. Net 4000 - 720.50 -
    // 54.03 - 64.84 - 268 - 372 - 130 - 20 - 6.0000000006 = 2364.6299999994: a trifle below
    // 2364.63, which the sheet shows.
    brixo95::Inputs in = monthly_class_i(4000);
    in.deduction_or_addition = -200;
    const brixo95::Result r = brixo95::calculate(in, settings());
    EXPECT_EQ(r.wage_tax, 720.50);
    EXPECT_EQ(r.solidarity_surcharge, 54.03);
    EXPECT_EQ(r.church_tax, 64.84);
    EXPECT_EQ(r.health_contribution, 268.00);
    EXPECT_EQ(r.pension_contribution, 372.00);
    EXPECT_EQ(r.unemployment_contribution, 130.00);
    EXPECT_EQ(r.care_contribution, 20.00);
    EXPECT_GT(r.chamber_contribution, 6.00);
    EXPECT_NEAR(r.chamber_contribution, 6.0000000006, 1e-12);
    EXPECT_LT(r.net_wage, 2364.63);
    EXPECT_NEAR(r.net_wage, 2364.6299999994, 1e-9);
    EXPECT_NEAR(r.payout, 2164.6299999994, 1e-9);
    EXPECT_EQ(brixo95::sheet_amount(r.net_wage), "2364.63");

    // Not liable to church tax: 2364.6299999994 + 64.84 = 2429.4699999994.
    in.church_taxable = false;
    EXPECT_NEAR(brixo95::calculate(in, settings()).net_wage, 2429.4699999994, 1e-9);
}

TEST(LawCase, NetToGrossOf2000) {
    // First trial 1.5 x 2000 = 3000, step 1500, the step halved after every move. Worked
    // trial by trial from the figures above (each trial's net in exact decimals): the 20th
    // trial, 3236.2003326416015625, has the net 2000.0003326411165625, which cut to tenths
    // of a pfennig is 2000.000.
    brixo95::Inputs in = monthly_class_i(2000);
    in.direction = brixo95::Direction::net_to_gross;
    std::vector<double> trials;
    const brixo95::Result r =
        brixo95::calculate(in, settings(), [&](const brixo95::Result& t) { trials.push_back(t.gross_wage); });
    EXPECT_EQ(r.end, brixo95::End::matched);
    EXPECT_EQ(r.trials, 20);
    ASSERT_EQ(trials.size(), 20u);
    EXPECT_EQ(trials[0], 3000);
    EXPECT_EQ(trials[1], 3000 + 1500);  // 3000 nets 1888.6599999996, below the wanted 2000
    EXPECT_EQ(r.found_gross, 3236.2003326416015625);
    EXPECT_EQ(std::floor(1000 * r.net_wage) / 1000, 2000);

    // Class V starts at 6 x the wanted net: 9000 for 1500.
    in.gross_wage = 1500;
    in.tax_class = brixo95::TaxClass::V;
    trials.clear();
    brixo95::calculate(in, settings(), [&](const brixo95::Result& t) { trials.push_back(t.gross_wage); });
    ASSERT_GE(trials.size(), 2u);
    EXPECT_EQ(trials[0], 9000);
    EXPECT_EQ(std::abs(trials[1] - trials[0]), 4500);
}

TEST(LawCase, FlatTaxesOfTheDirektversicherung) {
    struct Row {
        double contribution;
        double wage_tax, surcharge, church_tax, total;
        const char* working;
    };
    const Row rows[] = {
        {200, 30.00, 2.25, 2.10, 34.35, "15 %; 7.5 % of 30 = 2.25; 7 % of 30 = 2.10"},
        {8, 1.20, 0.09, 0.08,  1.37,
         "7.5 % of 1.20 = 0.09 exactly; a plain 0.075 double gives a product below it and 0.08: the factor "
         "0.0750000001 keeps the pfennig; 7 % of 1.20 = 0.084 -> 0.08"},
        {33.33, 4.9995, 0.37, 0.34, 5.7095, "the flat wage tax enters unrounded; 0.37496 and 0.349965 cut"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.working);
        const payroll::FlatTaxes t = payroll::flat_taxes(r.contribution, 1, 7);
        EXPECT_NEAR(t.wage_tax, r.wage_tax, 1e-9);
        EXPECT_EQ(t.solidarity_surcharge, r.surcharge);
        EXPECT_EQ(t.church_tax, r.church_tax);
        EXPECT_NEAR(t.total, r.total, 1e-9);
        EXPECT_EQ(payroll::flat_taxes(r.contribution, 0, 7).church_tax, 0);
    }
}

TEST(LawCase, DirektversicherungContributionUpTo4200) {
    // § 40b: at most 4200 DM, whatever the pay period; nothing negative.
    const brixo95::Accepted& rule = brixo95::kDirectInsuranceContribution.accepted;
    EXPECT_TRUE(rule(4200));
    EXPECT_FALSE(rule(4200.01));
    EXPECT_TRUE(rule(0));
    EXPECT_FALSE(rule(-0.01));
}

}  // namespace
