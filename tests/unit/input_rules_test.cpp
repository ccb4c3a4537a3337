// One table of entered values (tests/data/input_rules.csv) through every face that takes a
// case: the net pay form, `brixo95 calc` and the library's call by name. Each accepts and
// refuses the same values; calc and the call by name with the same message, the refusal's
// code and its words in the table of refusal words (German as the screens and the page say it).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cli_support.h"
#include "netpay_support.h"
#include "payroll/brixo95.h"
#include "payroll/case_inputs.h"
#include "payroll/number_entry.h"

namespace {

struct Rule {
    std::string field, text, context, refusal;  // refusal empty: accepted
    std::string code, german;
};

std::vector<Rule> input_rules() {
    std::ifstream in(std::string(BRIXO_TEST_DATA_DIR) + "/input_rules.csv", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<Rule> rules;
    for (const Record& r : csv_records(bytes.str()))
        rules.push_back({r.at("field"), r.at("text"), r.at("context"), r.at("refusal"), r.at("code"), r.at("german")});
    EXPECT_GT(rules.size(), 20u);
    return rules;
}

// "pay_period_table=2" as a name and its text.
std::pair<std::string, std::string> context_of(const Rule& r) {
    const std::size_t eq = r.context.find('=');
    if (eq == std::string::npos) return {};
    return {r.context.substr(0, eq), r.context.substr(eq + 1)};
}

// The inputs of a case that gives the rule's value and otherwise computes.
std::map<std::string, std::string> case_inputs_of(const Rule& r) {
    std::map<std::string, std::string> in{{"tax_class", "1"}, {"gross_wage", "4000"}};
    if (const auto [name, text] = context_of(r); !name.empty()) in[name] = text;
    in[r.field] = r.text;
    return in;
}

std::string csv_field(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

TEST(InputRules, CalcAndTheCallByNameAcceptAndRefuseAlike) {
    const std::string stamm = std::string(BRIXO_DATA_DIR) + "/Stamm.dat";
    const brixo95::Settings settings = brixo95::read_settings(stamm);
    for (const Rule& r : input_rules()) {
        SCOPED_TRACE(r.field + " = " + r.text);
        const std::map<std::string, std::string> inputs = case_inputs_of(r);
        std::string header, row;
        for (const auto& [name, text] : inputs) {
            header += (header.empty() ? "" : ",") + name;
            row += (row.empty() ? "" : ",") + csv_field(text);
        }
        const CliRun calc = run_cli({"calc", "--stamm", stamm}, header + "\n" + row + "\n");
        const std::vector<Record> out = csv_records(calc.out);
        ASSERT_EQ(out.size(), 1u) << calc.err;
        EXPECT_EQ(out[0].at("error"), r.refusal.empty() ? "" : r.field + ": " + r.refusal);
        EXPECT_EQ(calc.status, r.refusal.empty() ? 0 : 1);

        std::string named_refusal;
        try {
            const auto named = brixo95::calculate_named(settings, inputs);
            EXPECT_EQ(named.at("net_wage"), out[0].at("net_wage"));
        } catch (const brixo95::InputError& e) {
            EXPECT_EQ(e.field(), r.field);
            EXPECT_EQ(brixo95::code_name(e.refusal().code), r.code);
            EXPECT_EQ(e.message(), brixo95::words(e.refusal(), brixo95::Language::english));
            EXPECT_EQ(brixo95::words(e.refusal(), brixo95::Language::german), r.german);
            named_refusal = e.message();
        }
        EXPECT_EQ(named_refusal, r.refusal);
    }
}

struct InputRulesForm : NetPayScreen {};

// The value the form should keep for a typed text: its number, adjusted as the form
// adjusts it; none for a text that is no number.
double kept_value(const Rule& r, double payroll::PayrollCase::*member) {
    std::string text;
    for (char c : r.text) {
        if (c == ' ') continue;
        if (c != '.' && c != ',' && c != '-' && (c < '0' || c > '9')) return NAN;
        text += c == ',' ? '.' : c;
    }
    return payroll::adjusted_case_input(member, brixo95::number_of_entry(text));
}

TEST_F(InputRulesForm, TheFormTakesExactlyTheValuesCalcAccepts) {
    const payroll::PayrollCase start = p.pcase;  // the defaults of the start-up
    const auto inputs = payroll::case_inputs();
    for (const Rule& r : input_rules()) {
        SCOPED_TRACE(r.field + " = " + r.text);
        const payroll::CaseInput* in = payroll::find_case_input(r.field);
        ASSERT_NE(in, nullptr);
        p.pcase = start;
        // Down the form to the field: the day or week count is visited only for its tables.
        const int k = static_cast<int>(in - inputs.data());
        if (const auto [name, text] = context_of(r); name == "pay_period_table") {
            entry(text);
            enter(k - 1);
        } else {
            ASSERT_TRUE(name.empty());
            enter(k > 1 ? k - 1 : k);
        }
        const int beeps = con.beeps();
        entry(r.text);
        EXPECT_TRUE(open(kGrossToNet).waiting);
        const double kept = kept_value(r, in->member);
        const bool taken = con.beeps() == beeps && p.pcase.*in->member == kept;
        // The form takes a point and three places as it always did; a text elsewhere is ambiguous.
        EXPECT_EQ(taken, r.refusal.empty() || r.code == "ambiguous_point") << "kept " << p.pcase.*in->member << ", beeps " << con.beeps() - beeps;
    }
}

}  // namespace
