// The shared case tables of tests/data/cases/ (see its README.md) through the library and the
// command line; the module's and the API's tests run the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "records/amounts.h"
#include "cli_support.h"
#include "payroll/brixo95.h"
#include "payroll/form_case.h"
#include "payroll/settings_file.h"

namespace {

// Reads the whole table in binary and leaves the splitting to csv_records. A table without rows
// fails the expectation, since a test's loop over it would otherwise pass without having checked
// anything.
std::vector<Record> cases(const std::string& name) {
    std::ifstream in(std::string(BRIXO_TEST_DATA_DIR) + "/cases/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<Record> rows = csv_records(bytes.str());
    EXPECT_FALSE(rows.empty()) << name;
    return rows;
}

// The tables' escapes: \r \n \t, \q for a quote, \\, \xHH, and {N*X} for N times X.
std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The repeated part is itself unescaped before it is multiplied, so {3*\n} gives three
        // line feeds. The first closing brace ends the group, so groups cannot be nested, and the
        // count must be a plain number directly after the opening brace.
        if (s[i] == '{') {
            const std::size_t star = s.find('*', i), close = s.find('}', i);
            const std::string unit = unescaped(s.substr(star + 1, close - star - 1));
            for (int n = std::stoi(s.substr(i + 1, star - i - 1)); n > 0; --n) out += unit;
            // The loop's own increment then steps past the closing brace.
            i = close;
        } else if (s[i] == '\\' && i + 1 < s.size()) {
            // A backslash at the very end of the text has nothing to escape and is copied as it
            // stands by the last branch.
            const char c = s[++i];
            if (c == 'x') {
                // Exactly two hexadecimal digits belong to the escape, so \x411 is the byte 0x41
                // followed by the character 1.
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'q' ? '"' : c;
            }
        } else {
            out += s[i];
        }
    }
    return out;
}

// "name=value name=value" as a case's inputs.
std::map<std::string, std::string> inputs_of(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    // Pairs end at white space and are split at their first equals sign, so a value may contain =
    // but no blank. A name given twice keeps its last value.
    for (std::string pair; in >> pair;) out[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    return out;
}

// The inputs as a CSV of a header and one row.
std::string csv_of(const std::map<std::string, std::string>& inputs) {
    // Header and row are built in the same pass over the map, which keeps each value under its
    // name; the columns come out in alphabetical order. Nothing is quoted, so names and values
    // must not contain a comma, a quote or a line break.
    std::string header, row;
    for (const auto& [name, text] : inputs) {
        header += (header.empty() ? "" : ",") + name;
        row += (row.empty() ? "" : ",") + text;
    }
    return header + "\n" + row + "\n";
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Columns that describe a case and are not compared with an output column of the same name. A
// column added to a table that uses this list is taken as an expected result unless it is named
// here.
const char* const kWorkingColumns[] = {"case", "inputs", "working", "code"};

bool is_expected_column(const std::string& name) {
    for (const char* c : kWorkingColumns)
        if (name == c) return false;
    return true;
}

using Cases = CliFixture;

// Sends each case through calc as CSV, through calc as JSON Lines and through calculate_named, and
// holds the three against the same row of the table.
TEST_F(Cases, PayrollCasesThroughTheCallByNameAndCalcInCsvAndJsonLines) {
    const brixo95::Settings settings = brixo95::read_settings(stamm);
    for (const Record& c : cases("payroll_cases.csv")) {
        SCOPED_TRACE(c.at("case") + ": " + c.at("working"));
        const auto inputs = inputs_of(c.at("inputs"));
        const CliRun csv = calc(csv_of(inputs), {"--euro"});
        const CliRun jsonl = calc(csv_of(inputs), {"--euro", "--format", "jsonl"});
        // The input has a single data row, so a case that expects an error ends with status 1 for
        // one refused row, and the others with 0.
        EXPECT_EQ(csv.status, c.at("error").empty() ? 0 : 1) << csv.err;
        const std::vector<Record> out = csv_records(csv.out);
        // Stops before out[0] is used below.
        ASSERT_EQ(out.size(), 1u);
        const nlohmann::json line = nlohmann::json::parse(jsonl.out);

        std::map<std::string, std::string> named;
        std::string refusal, code;
        try {
            named = brixo95::calculate_named(settings, inputs);
        } catch (const brixo95::InputError& e) {
            // Field and message are joined the way the error column of calc spells them, so one
            // table cell serves for both.
            refusal = e.field() + ": " + e.message();
            code = brixo95::code_name(e.refusal().code);
        }
        // Without an exception both strings are still empty, so these two lines also check that an
        // accepted case has no error and no code in the table.
        EXPECT_EQ(refusal, c.at("error"));
        EXPECT_EQ(code, c.at("code"));
        for (const auto& [name, expected] : c) {
            // An empty cell means that the case says nothing about that column, not that the
            // output must be empty.
            if (!is_expected_column(name) || expected.empty()) continue;
            SCOPED_TRACE(name);
            EXPECT_EQ(out[0].at(name), expected);
            // trials is a number in the JSON line and is compared by its printed digits; the other
            // columns are strings there.
            EXPECT_EQ(name == "trials" ? line.at(name).dump() : line.at(name).get<std::string>(), expected);
            // The _eur columns are asked of calc with --euro, and the error was compared through
            // the exception. After a refusal named is empty and at() would throw, so a refused
            // case can only fill these columns.
            if (name.ends_with("_eur") || name == "error") continue;
            EXPECT_EQ(named.at(name), expected);
        }
    }
}

// The employer's shares through calc --employer (CSV and JSON Lines) and the library's Result.
TEST_F(Cases, EmployerSharesThroughCalcAndTheLibrary) {
    const brixo95::Settings settings = brixo95::read_settings(stamm);
    for (const Record& c : cases("employer_shares.csv")) {
        SCOPED_TRACE(c.at("case") + ": " + c.at("working"));
        const auto inputs = inputs_of(c.at("inputs"));
        const CliRun csv = calc(csv_of(inputs), {"--employer"});
        const CliRun jsonl = calc(csv_of(inputs), {"--employer", "--format", "jsonl"});
        ASSERT_EQ(csv.status, 0) << csv.err;
        const Record out = csv_records(csv.out).at(0);
        const nlohmann::json line = nlohmann::json::parse(jsonl.out);
        std::vector<brixo95::NamedText> named;
        for (const auto& [name, text] : inputs) named.push_back({name, text});
        const brixo95::CaseReading reading = brixo95::read_case(named);
        ASSERT_TRUE(reading.errors.empty());
        const brixo95::Result r = brixo95::calculate(reading, settings);
        for (const auto& [name, expected] : c) {
            // Unlike the payroll cases, an empty expected cell is compared here too and demands an
            // empty output.
            if (!is_expected_column(name)) continue;
            SCOPED_TRACE(name);
            EXPECT_EQ(out.at(name), expected);
            EXPECT_EQ(line.at(name).get<std::string>(), expected);
            // kResultTable ties a column name to a member of Result. The search finds the member
            // for the table's column, so the library's figure can be checked without a list of
            // fields in this test. The assertion after it must come before field is dereferenced.
            const auto field = std::find_if(std::begin(brixo95::kResultTable), std::end(brixo95::kResultTable),
                                            [&](const brixo95::ResultField& f) { return f.name == name; });
            ASSERT_NE(field, std::end(brixo95::kResultTable));
            // The library's figure is a number; sheet_amount gives it the spelling of the table
            // before the two are compared.
            EXPECT_EQ(brixo95::sheet_amount(r.*field->member), expected);
        }
    }
}

// The law's wage tax rows as cases: the taxable wage as the gross wage.
TEST_F(Cases, WageTaxRowsThroughCalcAndTheCallByName) {
    const brixo95::Settings settings = brixo95::read_settings(stamm);
    // These columns have the same names in the table as among the inputs, so each is copied over
    // under its own name.
    const char* const names[] = {"tax_class", "table_kind", "pay_period_table", "period_count", "child_allowances",
                                 "tax_free_allowance", "age_relief", "pension_payments"};
    for (const Record& c : cases("wage_tax.csv")) {
        // A row with anything in this column is left out.
        if (!c.at("not_through_the_faces").empty()) continue;
        SCOPED_TRACE(c.at("working"));
        std::map<std::string, std::string> inputs{{"gross_wage", c.at("taxable_wage")}};
        for (const char* name : names) inputs[name] = c.at(name);
        // The table's tax is parsed and formatted again, so that a different spelling of the same
        // amount does not fail the comparison with the output's text.
        const std::string shown = brixo95::sheet_amount(std::stod(c.at("wage_tax")));
        EXPECT_EQ(brixo95::calculate_named(settings, inputs).at("wage_tax"), shown);
        const CliRun r = calc(csv_of(inputs));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(csv_records(r.out).at(0).at("wage_tax"), shown);
    }
}

// The tariff's rows of the Grundtabelle (class 1) and the Splittingtabelle (class 3).
TEST_F(Cases, TariffRowsThroughIncomeTax) {
    for (const Record& c : cases("tariff.csv")) {
        // Class 1 runs income-tax without an option and class 3 with --splitting; rows of other
        // classes have no counterpart here.
        if (c.at("tariff_class") != "1" && c.at("tariff_class") != "3") continue;
        SCOPED_TRACE(c.at("income") + " class " + c.at("tariff_class") + ": " + c.at("working"));
        std::vector<std::string> args{"income-tax", c.at("income")};
        if (c.at("tariff_class") == "3") args.push_back("--splitting");
        const CliRun r = run_cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The table gives the tax without decimals while the command prints two: 1234 in the table
        // is expected as 1234.00.
        EXPECT_EQ(csv_records(r.out).at(0).at("tax"), c.at("tax") + ".00");
    }
}

TEST(CasesEuro, EachAmountDividedBy195583HalfUpToTheCent) {
    // For example 720.50 / 1.95583 is 368.3858, which becomes 368.39. Amounts go in and come out
    // as text, so the number of decimals is checked as well.
    for (const Record& c : cases("euro.csv")) EXPECT_EQ(records::euro_amount(c.at("dm")), c.at("eur")) << c.at("working");
}

TEST_F(Cases, CsvDialectsOfCalc) {
    for (const Record& c : cases("csv_dialects.csv")) {
        SCOPED_TRACE(c.at("case") + ": " + c.at("working"));
        const CliRun r = calc(unescaped(c.at("input")), words(c.at("options")));
        ASSERT_EQ(r.status, std::stoi(c.at("status"))) << r.err;
        // With status 2 there are no results to compare. Status 1 goes on, because refused rows
        // still leave an output.
        if (r.status == 2) continue;
        const std::string first = unescaped(c.at("first_line"));
        const std::size_t header_end = r.out.find('\n');
        // Without this check npos + 1 would wrap to 0 and the header would be compared in place of
        // the first row.
        ASSERT_NE(header_end, std::string::npos);
        // Only as many characters as the table gives are compared, so first_line may be just the
        // beginning of the row.
        EXPECT_EQ(r.out.substr(header_end + 1, first.size()), first);
    }
}

// A code point as UTF-8.
std::string utf8_of(const std::string& code_point) {
    // The first two characters are a prefix and are skipped; the rest is read as hexadecimal.
    const unsigned long u = std::stoul(code_point.substr(2), nullptr, 16);
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // Two bytes carry 5 and 6 bits: FC gives C3 BC.
        out += static_cast<char>(0xC0 | u >> 6);
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits, enough for code points up to FFFF: 20AC gives E2 82
        // AC.
        out += static_cast<char>(0xE0 | u >> 12);
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

TEST_F(Cases, EncodingsReadToTheirCharactersAndWrittenBackToTheirBytes) {
    for (const Record& c : cases("encodings.csv")) {
        SCOPED_TRACE(c.at("encoding") + " " + c.at("bytes") + ": " + c.at("working"));
        const bool excel = c.at("encoding") == "excel";
        std::string bytes;
        // Each pair of hexadecimal digits makes one byte, so FC in the table becomes the single
        // byte 0xFC.
        for (std::size_t k = 0; k + 1 < c.at("bytes").size(); k += 2)
            bytes += static_cast<char>(std::stoi(c.at("bytes").substr(k, 2), nullptr, 16));
        // The letters on both sides show whether a neighbouring character was swallowed or changed
        // along with the bytes under test.
        const std::string value = "M" + bytes + "x";
        const std::string input = excel ? "name;tax_class;gross_wage\r\n" + value + ";1;4000\r\n"
                                        : "name,tax_class,gross_wage\n" + value + ",1,4000\n";
        const std::vector<std::string> options =
            excel ? std::vector<std::string>{"--excel"} : std::vector<std::string>{"--encoding", c.at("encoding")};
        const CliRun csv = calc(input, options);
        if (c.at("character") == "refused") {
            EXPECT_EQ(csv.status, 2);
            // The digits are searched for as the table writes them, so a refused row must use the
            // same upper or lower case as the message.
            EXPECT_NE(csv.err.find("the byte 0x" + c.at("bytes")), std::string::npos) << csv.err;
            continue;
        }
        ASSERT_EQ(csv.status, 0) << csv.err;
        // The extra character compared is the delimiter, which shows that the name ends where it
        // should and has nothing appended.
        EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1, value.size() + 1), value + (excel ? ";" : ","));
        std::vector<std::string> jsonl = options;
        jsonl.insert(jsonl.end(), {"--format", "jsonl"});
        const CliRun json = calc(input, jsonl);
        ASSERT_EQ(json.status, 0) << json.err;
        // JSON Lines are UTF-8 for each input encoding, so this is where the character itself is
        // checked; the CSV comparison above only shows that the bytes came back.
        EXPECT_EQ(nlohmann::json::parse(json.out).at("name"), "M" + utf8_of(c.at("character")) + "x");
    }
}

TEST_F(Cases, SettingsFilesReadOrRefusedAsDamaged) {
    for (const Record& c : cases("settings_files.csv")) {
        SCOPED_TRACE(c.at("case") + ": " + c.at("working"));
        // Each case overwrites the settings file of the fixture, which both the command and the
        // library then read.
        write_file(stamm, unescaped(c.at("file")));
        const bool damaged = c.at("numbers") == "damaged";
        // The command line refuses to run on a damaged file.
        EXPECT_EQ(calc("tax_class,gross_wage\n1,4000\n").status, damaged ? 2 : 0);
        const brixo95::SettingsFile file = brixo95::read_settings_file(stamm);
        // Past this line a case that is not damaged has a record, so it may be dereferenced below.
        ASSERT_EQ(file.record.has_value(), !damaged);
        if (damaged) continue;
        const brixo95::Settings& s = *file.record;
        std::string names;
        // The fund names are joined with | into one text, so that a single table cell checks their
        // number, order and spelling.
        for (const std::string& n : s.fund_name) names += (names.empty() ? "" : "|") + n;
        EXPECT_EQ(names, unescaped(c.at("fund_names")));
        // Gives the names used in the numbers column their fields. The table counts funds from 1
        // and the array from 0, so fund_rate_1 is fund_rate[0]. A new name in the table needs an
        // entry here, or at() throws.
        const std::map<std::string, double> numbers{
            {"fund_rate_1", s.fund_rate[0]}, {"fund_rate_2", s.fund_rate[1]},   {"care_rate", s.care_rate},
            {"church_tax_rate", s.church_tax_rate}, {"chamber_rate", s.chamber_rate},
            {"chamber_threshold", s.chamber_threshold}, {"chamber_max", s.chamber_max},
            {"printer_type", s.printer_type},   {"monitor_type", s.monitor_type}};
        // Only the numbers a case lists are checked, and they must match exactly, without a
        // tolerance.
        for (const std::string& w : words(c.at("numbers"))) {
            const std::string name = w.substr(0, w.find('='));
            EXPECT_EQ(numbers.at(name), std::stod(w.substr(w.find('=') + 1))) << name;
        }
    }
}

}  // namespace
