// The proof of a calculation: its steps are the calculation's own (their figures are the
// result's, bit for bit), each step recomputes from its recorded operands, and each
// source is the law table's, the program's own or a setting.
#include <bit>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "payroll/brixo95.h"
#include "payroll/law.h"
#include "payroll_test_master_data.h"

namespace {

using brixo95::CaseProof;
using brixo95::Inputs;

// Compares the bit patterns, because == would call 0.0 and -0.0 equal and would call a NaN unequal
// to itself. A proof that arrives at -0.0 where the calculation gives 0.0 must count as a
// difference.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// One row of the table: a label for failure messages and the inputs as text under their field
// names. The same map goes to explain_named and to calculate_named, so the proof and the
// calculation start from identical text.
struct ProofCase {
    const char* what;
    std::map<std::string, std::string> inputs;
};

// Cases reaching every branch the proof records (the figures the law tests work out by
// hand; here only that the proof tells how they arose).
const ProofCase kCases[] = {
    {"zero zone", {{"tax_class", "1"}, {"gross_wage", "400"}}},
    {"lower proportional zone", {{"tax_class", "1"}, {"gross_wage", "1200"}}},
    {"progressive zone", {{"tax_class", "1"}, {"gross_wage", "4000"}}},
    {"upper proportional zone, insurances and chamber at their ceilings",
     {{"tax_class", "1"}, {"gross_wage", "16000"}}},
    {"class II", {{"tax_class", "2"}, {"gross_wage", "3000"}, {"child_allowances", "1"}}},
    {"class III Splittingtabelle", {{"tax_class", "3"}, {"gross_wage", "5000"}, {"child_allowances", "2"}}},
    {"class III low-tax relief", {{"tax_class", "3"}, {"gross_wage", "2700"}}},
    {"class IV church tax with children", {{"tax_class", "4"}, {"gross_wage", "4000"}, {"child_allowances", "1.5"}}},
    {"class V", {{"tax_class", "5"}, {"gross_wage", "3000"}}},
    {"class V above 60048 DM", {{"tax_class", "5"}, {"gross_wage", "9000"}}},
    {"class VI", {{"tax_class", "6"}, {"gross_wage", "2000"}}},
    {"besondere Tabelle at its cap", {{"tax_class", "1"}, {"gross_wage", "3000"}, {"table_kind", "2"}}},
    {"besondere Tabelle class III at its cap", {{"tax_class", "3"}, {"gross_wage", "3000"}, {"table_kind", "2"}}},
    {"besondere Tabelle below its cap", {{"tax_class", "1"}, {"gross_wage", "800"}, {"table_kind", "4"}}},
    {"both age allowances at their caps",
     {{"tax_class", "1"}, {"gross_wage", "7000"}, {"age_relief", "1"}, {"pension_payments", "2000"}}},
    {"age allowances in the low-tax relief", {{"tax_class", "1"}, {"gross_wage", "1700"}, {"age_relief", "1"}}},
    {"low-tax relief", {{"tax_class", "1"}, {"gross_wage", "1450"}}},
    {"table without relief", {{"tax_class", "1"}, {"gross_wage", "1450"}, {"table_kind", "3"}}},
    {"surcharge relief zone", {{"tax_class", "1"}, {"gross_wage", "1800"}}},
    {"chamber below its threshold", {{"tax_class", "1"}, {"gross_wage", "900"}}},
    {"no church, no fund, not insured",
     {{"tax_class", "1"}, {"gross_wage", "3000"}, {"church_taxable", "0"}, {"fund_choice", "0"},
      {"pension_insured", "0"}, {"unemployment_insured", "0"}, {"care_insured", "0"}}},
    {"day table", {{"tax_class", "1"}, {"gross_wage", "800"}, {"pay_period_table", "2"}, {"period_count", "5"},
                   {"child_allowances", "1"}}},
    {"week table", {{"tax_class", "3"}, {"gross_wage", "1500"}, {"pay_period_table", "3"}, {"period_count", "2"}}},
    {"week table without count", {{"tax_class", "1"}, {"gross_wage", "700"}, {"pay_period_table", "3"}}},
    {"year table", {{"tax_class", "1"}, {"gross_wage", "60000"}, {"pay_period_table", "4"}}},
    {"no pay period", {{"tax_class", "1"}, {"gross_wage", "3000"}, {"pay_period_table", "0"}}},
    {"allowance and payout", {{"tax_class", "1"}, {"gross_wage", "3000"}, {"tax_free_allowance", "300"},
                              {"deduction_or_addition", "-150"}}},
    {"net to gross", {{"tax_class", "1"}, {"gross_wage", "2000"}, {"direction", "1"}}},
    {"net to gross class VI", {{"tax_class", "6"}, {"gross_wage", "1500"}, {"direction", "1"}}},
};

// Reports each fault as its own non-fatal failure under the case's label, so one run shows all
// faults of all cases. An empty list from check_proof is what lets a case pass.
void expect_holds(const CaseProof& proof, const brixo95::Settings& m, const std::string& what) {
    for (const std::string& fault : brixo95::check_proof(proof, m)) ADD_FAILURE() << what << ": " << fault;
}

// Checks each case in two ways: the proof must be consistent in itself, and its result must show
// the amounts that a separate call of calculate_named returns.
TEST(Proof, EveryCaseOfTheTableChecksAndEndsOnItsFigures) {
    const brixo95::Settings m = payroll_test_master_data();
    for (const ProofCase& c : kCases) {
        const CaseProof proof = brixo95::explain_named(m, c.inputs);
        expect_holds(proof, m, c.what);
        // The figures are calc's, bit for bit.
        const std::map<std::string, std::string> calc = brixo95::calculate_named(m, c.inputs);
        // The comparison is between texts: sheet_amount writes out the proof's double, and
        // calculate_named has its amounts as text already. A field that is missing from the map
        // makes at() throw, which fails the test too. The doubles themselves are compared in the
        // test with random cases.
        for (const brixo95::ResultField& f : brixo95::result_fields())
            EXPECT_EQ(brixo95::sheet_amount(proof.result.*f.member), calc.at(f.name)) << c.what << " " << f.name;
    }
}

// Which branches the table reaches, read from the steps themselves.
TEST(Proof, TheTableReachesEveryZoneAndEveryCap) {
    // Guards kCases itself. If a case is removed or changed and no other case reaches its branch,
    // this test fails, although the remaining proofs may all still check.
    const brixo95::Settings m = payroll_test_master_data();
    std::set<double> zones;
    std::set<std::string> names;
    for (const ProofCase& c : kCases) {
        // steps is a data member, so binding the loop to it keeps a returned temporary proof alive
        // for the whole loop. A getter returning a reference would not do so before C++23.
        for (const brixo95::Step& s : brixo95::explain_named(m, c.inputs).steps) {
            if (s.name == "tariff_zone") zones.insert(s.value);
            names.insert(s.name);
            // The markers added here contain spaces while the step names looked for below use
            // underscores, so both kinds can share one set. Exact equality is enough for a cap,
            // since a capped value is the cap itself and not a figure computed near it.
            if (s.name == "age_relief" && s.value == payroll::law::kAgeReliefCap) names.insert("age relief at its cap");
            if (s.name == "pension_allowance" && s.value == payroll::law::kPensionAllowanceCap)
                names.insert("pension allowance at its cap");
            if (s.name == "chamber_contribution" && s.value == m.chamber_max) names.insert("chamber at its maximum");
            if (s.name == "relief_amount" && s.value > 0) names.insert("relief");
        }
    }
    // Equality of the sets demands both directions: each of the four zones is reached, and no
    // tariff_zone step has a value outside 0 to 3.
    EXPECT_EQ(zones, (std::set<double>{0, 1, 2, 3}));
    // The list mixes step names, which show that a branch was taken, with the markers set above,
    // which show that a step took a particular value. A new branch of the proof needs a case in
    // kCases and its name here.
    for (const char* n : {"age relief at its cap", "pension allowance at its cap", "chamber at its maximum", "relief",
                          "class_v_vi_capped_income", "without_allowances_annual_wage_tax", "first_trial_gross_wage",
                          "found_gross", "period_count"})
        EXPECT_TRUE(names.contains(n)) << n;
}

TEST(Proof, EverySourceIsTheLawTheProgramsOwnOrASetting) {
    const brixo95::Settings m = payroll_test_master_data();
    // Collects the names of the offending steps instead of counting them, so that the comparison
    // with an empty vector prints which steps lack a source.
    std::vector<std::string> without;
    for (const ProofCase& c : kCases)
        for (const brixo95::Step& s : brixo95::explain_named(m, c.inputs).steps) {
            // Claiming the law as source is not enough: the source text must also be found among
            // the law table's figures.
            const bool law = s.source_kind == brixo95::SourceKind::law && payroll::law::find_figure(s.source);
            // A setting's source may carry more text after a colon, and only the part before the
            // first colon is looked up. Without a colon, find gives npos and substr takes the
            // whole text.
            const bool setting =
                s.source_kind == brixo95::SourceKind::setting &&
                brixo95::find_setting_field(std::string_view(s.source).substr(0, s.source.find(':')));
            if (!law && !setting && s.source_kind != brixo95::SourceKind::own) without.push_back(s.name);
        }
    EXPECT_EQ(without, std::vector<std::string>{});
}

// A proof whose steps do not give its figures fails its check.
TEST(Proof, TheCheckFindsAnAlteredStep) {
    // Starts from one proof that checks, then spoils a single value at a time and expects at least
    // one fault. The ASSERT on the unaltered proof is needed, because with a fault already present
    // every expectation below would pass without proving anything.
    const brixo95::Settings m = payroll_test_master_data();
    const CaseProof proof = brixo95::explain_named(m, {{"tax_class", "1"}, {"gross_wage", "4000"}});
    ASSERT_TRUE(brixo95::check_proof(proof, m).empty());
    // Each change is made to a fresh copy, so the alterations do not add up and every count
    // belongs to one change alone.
    const auto faults_after = [&](auto change) {
        CaseProof p = proof;
        change(p);
        return brixo95::check_proof(p, m).size();
    };
    // The return type is written out because the lambda would otherwise return a copy of the step,
    // and the changes would never reach the proof. An unknown name throws, so a renamed step stops
    // the test instead of leaving the proof unaltered.
    const auto step = [](CaseProof& p, const char* name) -> brixo95::Step& {
        for (brixo95::Step& s : p.steps)
            if (s.name == name) return s;
        throw std::runtime_error(name);
    };
    // an operation's result, an operand against the law table, against an earlier step,
    // a setting, the step's value, the result's figure
    EXPECT_GT(faults_after([&](CaseProof& p) { step(p, "tariff_p").operations[0].result += 1e-9; }), 0u);
    EXPECT_GT(faults_after([&](CaseProof& p) { step(p, "yearly_wage").operands[0].value = 13; }), 0u);
    // Only the operand is changed, while the step it was taken from keeps its value. The check
    // must therefore compare a recorded operand with where it came from.
    EXPECT_GT(faults_after([&](CaseProof& p) { step(p, "wage_tax").operands[0].value += 1; }), 0u);
    EXPECT_GT(faults_after([&](CaseProof& p) { step(p, "church_tax").operands[0].value = 8; }), 0u);
    EXPECT_GT(faults_after([&](CaseProof& p) { step(p, "net_wage").value += 0.01; }), 0u);
    // Here all steps stay intact and only the result moves by one pfennig, so the check has to
    // compare the steps' figures with the result as well.
    EXPECT_GT(faults_after([&](CaseProof& p) { p.result.net_wage += 0.01; }), 0u);
    // Operands and result stay as they were and only the kind of operation changes. The fault can
    // be found only by computing the operation again.
    EXPECT_GT(faults_after([&](CaseProof& p) { step(p, "vorsorgepauschale").operations[0].kind = brixo95::OpKind::product; }),
              0u);
}

// The evaluator's kinds, each on a case whose bits show the kind: the pfennig cut and the
// half-up rounding, the 54 DM step and the step up to 55.99 + 54 k, the zones' overlap.
TEST(Proof, TheEvaluatorKnowsEachOperation) {
    using K = brixo95::OpKind;
    // Cutting gives 4800.00, where rounding to the nearest pfennig would give 4800.01.
    EXPECT_EQ(brixo95::evaluate(K::pfennig_down, {4800.009}), 4800.0);
    // 0.125 is exact in binary and so a true tie: half up gives 0.13, where rounding to even would
    // give 0.12.
    EXPECT_EQ(brixo95::evaluate(K::half_up, {0.125}), 0.13);
    // 777 × 54 = 41958 is the last multiple not above 42011.99; the next one, 42012, is only 0.01
    // higher.
    EXPECT_EQ(brixo95::evaluate(K::step_down, {42011.99, 54}), 41958.0);
    // (48000.12 − 55.99) / 54 is about 887.85, so k becomes 888 and the top of the step is 55.99 +
    // 54 × 888 = 48007.99.
    EXPECT_EQ(brixo95::evaluate(K::step_top, {48000.12, 55.99, 54, 100000}), 48007.99);
    // A value that is exactly a step's top stays there, here with k = 0, and does not move up to
    // 109.99.
    EXPECT_EQ(brixo95::evaluate(K::step_top, {55.99, 55.99, 54, 100000}), 55.99);
    EXPECT_EQ(brixo95::evaluate(K::zone, {5616.5, 5616, 8154, 8153, 120042}), 1);
    // 8153.5 is below 8154 but already above 8153, so the bounds of both zones admit it. The upper
    // zone has to win.
    EXPECT_EQ(brixo95::evaluate(K::zone, {8153.5, 5616, 8154, 8153, 120042}), 2);
    EXPECT_EQ(brixo95::evaluate(K::min, {3, 2}), 2);
    // Both zeros compare equal, so only the sign bit shows which operand came back. max keeps its
    // first one, -0.0, as std::max does, while positive_part below must turn -0.0 into 0.0.
    EXPECT_TRUE(std::signbit(brixo95::evaluate(K::max, {-0.0, 0.0})));
    EXPECT_FALSE(std::signbit(brixo95::evaluate(K::positive_part, {-0.0})));
}

TEST(Proof, TwentyThousandRandomCasesCheckAndGiveCalcsFigures) {
    const brixo95::Settings m = payroll_test_master_data();
    // The fixed seed repeats the same engine output on every run. Each draw moves the sequence on,
    // so adding, removing or reordering a pick changes all later cases. The wages may also differ
    // between standard libraries, which are free in how uniform_real_distribution uses the engine.
    std::mt19937_64 rng(1995);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto wage = [&](double top) { return std::round(std::uniform_real_distribution<double>(0, top)(rng) * 100) / 100; };
    int proved = 0;
    for (int k = 0; k < 20000; ++k) {
        Inputs in;
        in.direction = pick(8) == 0 ? brixo95::Direction::net_to_gross : brixo95::Direction::gross_to_net;
        in.pay_period = static_cast<brixo95::PayPeriod>(pick(5));
        in.period_count = pick(3) == 0 ? 0 : 1 + pick(7);
        in.table_kind = static_cast<brixo95::TableKind>(1 + pick(4));
        in.fund = static_cast<brixo95::Fund>(pick(2));
        in.pension_insured = pick(6) != 0;
        in.unemployment_insured = pick(6) != 0;
        in.care_insured = pick(6) != 0;
        in.church_taxable = pick(3) != 0;
        in.age_relief = pick(4) == 0;
        in.tax_class = static_cast<brixo95::TaxClass>(1 + pick(6));
        in.child_allowances = pick(3) == 0 ? 0.5 * pick(9) : 0;
        in.tax_free_allowance = pick(5) == 0 ? wage(800) : 0;
        const double top = in.pay_period == brixo95::PayPeriod::year ? 300000 : 20000;
        in.gross_wage = wage(top);
        if (pick(4) == 0) in.taxable_wage = wage(*in.gross_wage);
        if (pick(4) == 0) in.insurable_wage = wage(*in.gross_wage);
        // Pension payments are drawn up to the taxable wage, or up to the gross wage if no taxable
        // wage is given. With age_relief set, the || skips its pick, so the number of draws
        // differs from case to case.
        in.pension_payments = in.age_relief || pick(8) == 0 ? wage(in.taxable_wage.value_or(*in.gross_wage)) : 0;
        in.deduction_or_addition = pick(5) == 0 ? wage(500) - 250 : 0;
        brixo95::Result r;
        // calculate decides which random inputs form a valid case, and a refused one is skipped.
        // explain stands outside the try: if it refused what calculate accepts, the exception
        // would fail the test.
        try {
            r = brixo95::calculate(in, m);
        } catch (const brixo95::InputError&) {
            continue;
        }
        const CaseProof proof = brixo95::explain(in, m);
        ++proved;
        for (const brixo95::ResultField& f : brixo95::kResultTable)
            ASSERT_TRUE(same_bits(proof.result.*f.member, r.*f.member)) << k << " " << f.name;
        ASSERT_TRUE(same_bits(proof.result.found_gross, r.found_gross)) << k;
        const std::vector<std::string> faults = brixo95::check_proof(proof, m);
        // The message is evaluated only when the assertion fails, so front() is not called on an
        // empty vector. ASSERT ends the test at the first bad case, and k with the fixed seed
        // finds that case again.
        ASSERT_TRUE(faults.empty()) << k << ": " << faults.front();
    }
    // Keeps the skipping from hollowing out the test: at most 999 of the 20000 cases may be
    // refused.
    EXPECT_GT(proved, 19000);
}

TEST(Proof, AnIncomeTaxProofGivesTheIncomeTaxScreensFigures) {
    const brixo95::Settings m = payroll_test_master_data();
    for (const brixo95::Tariff tariff : {brixo95::Tariff::grundtabelle, brixo95::Tariff::splittingtabelle})
        for (const char* income : {"0", "5616", "7000", "40000", "150000"}) {
            const brixo95::IncomeTaxProof p = brixo95::explain_income_tax(income, tariff);
            const brixo95::IncomeTax t = brixo95::income_tax(income, tariff);
            for (const std::string& fault : brixo95::check_proof(p, m)) ADD_FAILURE() << income << ": " << fault;
            // A later step of the same name overwrites an earlier one, so the map ends with each
            // name's final value, and that is what the screen's figures are compared with.
            std::map<std::string, double> last;
            for (const brixo95::Step& s : p.steps) last[s.name] = s.value;
            EXPECT_TRUE(same_bits(last.at("tariff_tax"), t.tax)) << income;
            EXPECT_TRUE(same_bits(last.at("solidarity_surcharge"), t.solidarity_surcharge)) << income;
            EXPECT_TRUE(same_bits(last.at("rate"), t.rate)) << income;
        }
}

TEST(Proof, TheTextKeepsTo80ColumnsAndShowsEachStep) {
    const brixo95::Settings m = payroll_test_master_data();
    const CaseProof proof = brixo95::explain_named(m, {{"tax_class", "1"}, {"gross_wage", "4000"}});
    const std::vector<std::string> lines = brixo95::proof_lines(proof);
    for (const std::string& l : lines) {
        std::size_t columns = 0;
        // Counts characters and not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // left out. The minus sign in the proof's formulas takes three bytes but one column.
        for (unsigned char ch : l) columns += (ch & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << l;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    EXPECT_NE(text.find("Nettolohn                                                          2.364,63 DM"),
              std::string::npos);
    // The operands appear as recorded and in German notation: 12 × 4000.01 = 48000.12.
    EXPECT_NE(text.find("12 × (0,01 + 4.000,00 − 0,00) = 48.000,12"), std::string::npos);
    EXPECT_NE(text.find("[§ 32a Abs. 1 Nr. 3 EStG]"), std::string::npos);
    // Shows the value before and after the cut: 0.009 becomes 0.00, where rounding would have
    // given 0.01.
    EXPECT_NE(text.find("0,4 × 0,00 + 0,009 = 0,009 → auf den Pfennig abgerundet 0,00"), std::string::npos);
}

}  // namespace
