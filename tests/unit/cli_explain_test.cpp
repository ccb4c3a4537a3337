// brixo95 explain: the proof of a case as German text and as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace {

// Checks the step-by-step proof of a case by holding it against independent runs of the same
// figures. The text form is compared with the JSON form, the JSON results with the CSV of calc or
// income-tax, and the steps in calc --explain with those of explain for the same row. Refusals are
// checked by status, message and empty standard output. The payroll runs here name the same
// settings file, since differing settings would make the comparisons meaningless.
const std::string kStamm = std::string(BRIXO_DATA_DIR) + "/Stamm.dat";

// Counts the bytes that are not UTF-8 continuation bytes, so "Hälfte", seven bytes long, gives 6.
std::size_t columns(const std::string& line) {
    std::size_t n = 0;
    for (unsigned char ch : line) n += (ch & 0xC0) != 0x80;
    return n;
}

TEST(ExplainCommand, TheTextShowsEveryStepOfTheJsonWithin80Columns) {
    const CliRun text = run_cli({"explain", "--stamm", kStamm, "tax_class=1", "gross_wage=4000"});
    ASSERT_EQ(text.status, 0) << text.err;
    const CliRun json = run_cli({"explain", "--stamm", kStamm, "--format", "json", "tax_class=1", "gross_wage=4000"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json proof = nlohmann::json::parse(json.out);
    EXPECT_EQ(proof["result"]["net_wage"], "2364.63");
    std::istringstream lines(text.out);
    std::string line, all;
    while (std::getline(lines, line)) {
        EXPECT_LE(columns(line), 80u) << line;
        all += line + "\n";
    }
    std::size_t at = 0;
    for (const auto& step : proof["steps"]) {
        // in the order of the steps: the label, then the value on its line
        const std::string label = step["label"], shown = step["shown"];
        // Searches for the label from the previous value onwards, then for the value from that
        // label onwards, so steps out of order are not found. A missing label gives npos, and a
        // search from there finds nothing either.
        at = all.find(shown, all.find(label, at));
        EXPECT_NE(at, std::string::npos) << label << " " << shown;
        // Going on from npos would make the remaining steps fail as well and bury the first
        // mismatch.
        if (at == std::string::npos) break;
    }
    EXPECT_NE(all.find("Nettolohn                                                          2.364,63 DM"),
              std::string::npos);
    // The figures are calc's.
    const std::vector<Record> calc =
        csv_records(run_cli({"calc", "--stamm", kStamm}, "tax_class,gross_wage\n1,4000\n").out);
    // Walks the names in the proof's result; at() throws if calc has no column of that name.
    for (const auto& [name, value] : proof["result"].items()) EXPECT_EQ(calc.at(0).at(name), value) << name;
}

TEST(ExplainCommand, AnIncomeTaxIsProvedByTheIncomeTaxesFigures) {
    const CliRun r = run_cli({"explain", "--format", "json", "income=40000", "splitting=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json proof = nlohmann::json::parse(r.out);
    const std::vector<Record> tax = csv_records(run_cli({"income-tax", "--splitting", "40000"}).out);
    for (const char* name : {"tax", "solidarity_surcharge", "rate"}) EXPECT_EQ(proof["result"][name], tax.at(0).at(name));
    // With splitting=1 the proof has to begin by halving the income.
    EXPECT_EQ(proof["steps"][0]["label"], "Hälfte des Einkommens");
}

TEST(ExplainCommand, RefusesWhatCalcRefuses) {
    // One refused argument list. Status 1 goes with a value that is missing or not accepted,
    // status 2 with arguments that are malformed, repeated or do not belong together. err is
    // compared as a prefix, so an entry ending in ": " fixes the field named but not the wording
    // after it.
    struct Bad {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Bad bad[] = {
        {{"tax_class=9", "gross_wage=4000"}, 1, "brixo95: tax_class: \"9\" is not accepted (0 to 6)\n"},
        {{"tax_class=1"}, 1, "brixo95: gross_wage: "},
        {{"income=40000", "gross_wage=4000"}, 2, "brixo95: gross_wage: an income tax takes only income and splitting\n"},
        {{"income=40000", "splitting=2"}, 1, "brixo95: splitting: \"2\" is not accepted (0 or 1)\n"},
        {{"income=abc"}, 1, "brixo95: income: "},
        {{"tax_class"}, 2, "brixo95: \"tax_class\" is not NAME=VALUE\n"},
        {{"tax_class=1", "tax_class=2"}, 2, "brixo95: tax_class is given twice\n"},
    };
    for (const Bad& b : bad) {
        std::vector<std::string> args{"explain", "--stamm", kStamm};
        args.insert(args.end(), b.args.begin(), b.args.end());
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.status, b.status) << b.args[0];
        EXPECT_EQ(r.err.substr(0, b.err.size()), b.err) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace

namespace {

// calc --explain: each line is calc's JSON Lines object with the steps of explain.
TEST(CalcExplain, EachLineIsCalcsObjectWithTheProofsSteps) {
    const std::string rows = "tax_class,gross_wage,direction\n1,4000,0\n6,2000,1\n9,100,0\n";
    const CliRun plain = run_cli({"calc", "--stamm", kStamm, "--format", "jsonl"}, rows);
    const CliRun proved = run_cli({"calc", "--stamm", kStamm, "--explain"}, rows);
    EXPECT_EQ(proved.status, 1);  // the third row is refused, as without --explain
    std::istringstream a(plain.out), b(proved.out);
    std::string want, got;
    const char* cases[][3] = {{"tax_class=1", "gross_wage=4000", "direction=0"},
                              {"tax_class=6", "gross_wage=2000", "direction=1"}};
    // Reads both outputs in step, one line per input row, so the refused row must also produce its
    // line.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::getline(a, want) && std::getline(b, got));
        nlohmann::ordered_json object = nlohmann::ordered_json::parse(got);
        // The steps are copied before the key is erased; what remains must equal the plain object.
        const nlohmann::ordered_json steps = object["steps"];
        object.erase("steps");
        EXPECT_EQ(object, nlohmann::ordered_json::parse(want));
        // The refused row has no proof, and cases holds two entries, so the loop must leave before
        // indexing it with 2.
        if (k == 2) {
            EXPECT_TRUE(steps.is_null());
            continue;
        }
        const CliRun e = run_cli({"explain", "--stamm", kStamm, "--format", "json", cases[k][0], cases[k][1], cases[k][2]});
        EXPECT_EQ(steps, nlohmann::ordered_json::parse(e.out)["steps"]);
    }
    // A fourth line would mean output that belongs to no row.
    EXPECT_FALSE(std::getline(b, got));
}

TEST(CalcExplain, IsRefusedWithCsvAndXlsx) {
    // The first element spells out its type because the list's type is deduced from it; the other
    // braces then convert to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--format", "csv"}, {"--format", "xlsx", "-o", "x.xlsx"}, {"--excel"}}) {
        std::vector<std::string> all{"calc", "--stamm", kStamm, "--explain"};
        all.insert(all.end(), args.begin(), args.end());
        // The row itself is valid, so the refusal can come only from the options.
        const CliRun r = run_cli(all, "tax_class,gross_wage\n1,4000\n");
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("--explain writes JSON Lines"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
