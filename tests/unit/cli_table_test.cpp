// brixo95 table against the printed tables, and brixo95 income-tax.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "records/entry.h"
#include "cli_support.h"
#include "key_script.h"
#include "screen/flow.h"
#include "shell/shell.h"
#include "table_screens/table_printing.h"

namespace {

// Gets the same table and range in two ways, printed through the dialogue and as rows from the
// command line, so that the tests can walk both in step.
struct TableMatchesThePrintout : HeadlessFixture {
    TableMatchesThePrintout() {
        shell::start_up(p);
        shell::choose_colours(p);
    }

    // The table printed through its dialogue, as lines without their CR LF.
    std::vector<std::string> printout(int table, const std::string& from, const std::string& to) {
        // Leaves only the coming printout in the file, since the tests call this several times in
        // one scratch folder.
        std::filesystem::remove(dir / "LPT1.PRN");
        // The keys are queued before the dialogue starts: table number, from and to, each closed
        // with Enter, then D.
        con.push(keys(std::to_string(table) + "{Enter}" + from + "{Enter}" + to + "{Enter}D"));
        table_screens::run_table_printing(p, ui::Entry::TablePrinting);
        return crlf_lines(read_file(dir / "LPT1.PRN"));
    }

    std::vector<Record> table(int table, const std::string& from, const std::string& to) {
        const CliRun r = run_cli({"table", std::to_string(table), from, to, "--stamm", (dir / "Stamm.dat").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return csv_records(r.out);
    }
};

// column counts from 1, as on paper: column 17 with width 10 reads the characters at index 16 to
// 25 and needs a line of at least 26. A shorter line gives "?", which matches no amount.
std::string field(const std::string& line, std::size_t column, std::size_t width) {
    return line.size() < column - 1 + width ? "?" : records::trimmed(line.substr(column - 1, width));
}

TEST_F(TableMatchesThePrintout, WageTaxTables) {
    // Monthly over a page break, yearly, and a special daily table from a bound's hair.
    const struct {
        int table;
        const char* from;
        const char* to;
    } ranges[] = {{1, "4000", "4100"}, {4, "48000", "50000"}, {6, "100,01", "104"}, {1, "0", "0"}};
    for (const auto& range : ranges) {
        const std::vector<std::string> lines = printout(range.table, range.from, range.to);
        const std::vector<Record> rows = table(range.table, range.from, range.to);
        std::size_t row = 0;
        // A bracket takes four printed lines, so i stops where three more no longer follow.
        for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
            // Only a bracket's first line has " I,IV " at index 10. Page headings, breaks and the
            // other three lines are passed over here.
            if (lines[i].find(" I,IV ") != 10) continue;
            ASSERT_LT(row, rows.size()) << range.table;
            const Record& r = rows[row++];
            EXPECT_EQ(r.at("to"), field(lines[i], 1, 10));
            // One printed line carries two different classes. Column 17 holds classes 1, 3, 5 and
            // 6 without children, while the columns from 33 on hold classes 1 to 4 with child
            // allowances. The third line thus gives class5_0 on the left and class3_0.5 to
            // class3_3 on the right.
            const char* classes[] = {"1", "3", "5", "6"};
            for (std::size_t l = 0; l < 4; ++l) {
                EXPECT_EQ(r.at(std::string("class") + classes[l] + "_0"), field(lines[i + l], 17, 10));
                // Six columns of ten characters, eleven apart: 33 for half an allowance, 44 for
                // one, up to 88 for three.
                const char* children[] = {"0.5", "1", "1.5", "2", "2.5", "3"};
                for (std::size_t k = 0; k < 6; ++k)
                    EXPECT_EQ(r.at("class" + std::to_string(l + 1) + "_" + children[k]), field(lines[i + l], 33 + 11 * k, 10))
                        << range.table << " " << r.at("to") << " class " << l + 1 << " " << children[k];
            }
        }
        // The check in the loop catches brackets that only the printout has; this one catches rows
        // that only the command has.
        EXPECT_EQ(row, rows.size()) << range.table;
        EXPECT_GT(row, 0u);
    }
    // Each bracket starts a pfennig above the bound before; the first at 0.
    const std::vector<Record> monthly = table(1, "0", "9");
    // The bracket that holds the upper end is given whole: asked up to 9, the third and last row
    // runs to 9.15.
    ASSERT_EQ(monthly.size(), 3u);
    EXPECT_EQ(monthly[0].at("from"), "0.00");
    EXPECT_EQ(monthly[0].at("to"), "0.15");
    EXPECT_EQ(monthly[1].at("from"), "0.16");
    EXPECT_EQ(monthly[2].at("to"), "9.15");
}

TEST_F(TableMatchesThePrintout, IncomeTaxTables) {
    const struct {
        int table;
        const char* from;
        const char* to;
    } ranges[] = {{9, "0", "9000"}, {9, "60000", "64000"}, {10, "120000", "123000"}};
    for (const auto& range : ranges) {
        const std::vector<std::string> lines = printout(range.table, range.from, range.to);
        const std::vector<Record> rows = table(range.table, range.from, range.to);
        std::size_t row = 0;
        for (const std::string& line : lines) {
            std::istringstream words(line);
            std::string from, to, tax, more;
            // A table line is exactly three words, the first of them all digits. Headings and
            // other text fail one of these tests and are skipped.
            if (!(words >> from >> to >> tax) || (words >> more) || from.find_first_not_of("0123456789") != std::string::npos)
                continue;
            ASSERT_LT(row, rows.size());
            const Record& r = rows[row++];
            EXPECT_EQ(r.at("from"), from);
            EXPECT_EQ(r.at("to"), to);
            EXPECT_EQ(r.at("tax"), tax) << from;
        }
        EXPECT_EQ(row, rows.size()) << range.table;
        EXPECT_GT(row, 10u);
    }
    // An income below the table's start gives its first bracket: 0 leads to 11232 to 11339, which
    // is 108 marks wide.
    const std::vector<Record> first = table(10, "0", "0");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].at("from"), "11232");
    EXPECT_EQ(first[0].at("to"), "11339");
}

TEST_F(TableMatchesThePrintout, JsonLinesCarryTheCsvRowsInTheirOrder) {
    // Thousands of rows, so that many blocks from several workers meet in the output.
    const std::string stamm = (dir / "Stamm.dat").string();
    const CliRun csv = run_cli({"table", "5", "0", "20000", "--stamm", stamm});
    const CliRun jsonl = run_cli({"table", "5", "0", "20000", "--stamm", stamm, "--format", "jsonl"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    const std::string header = csv.out.substr(0, csv.out.find('\n'));
    const std::vector<Record> rows = csv_records(csv.out);
    ASSERT_GT(rows.size(), 4000u);
    std::istringstream lines(jsonl.out);
    std::string line;
    std::size_t row = 0;
    while (std::getline(lines, line)) {
        // Checked before rows[row] is read, so a surplus line fails here instead of reading past
        // the end.
        ASSERT_LT(row, rows.size());
        // The ordered kind keeps the keys as they stand in the line. Plain nlohmann::json sorts
        // them, and the comparison with the header would mean nothing.
        const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
        std::string keys;
        for (const auto& [key, value] : object.items()) {
            keys += (keys.empty() ? "" : ",") + key;
            // Amounts are strings in JSON too, so that "10.00" keeps its zeros and equals the CSV
            // text.
            ASSERT_TRUE(value.is_string()) << key;
            EXPECT_EQ(value.get<std::string>(), rows[row].at(key)) << key << " in row " << row;
        }
        EXPECT_EQ(keys, header);
        ++row;
    }
    EXPECT_EQ(row, rows.size());
}

// Each wrong argument ends with status 2 and a message that names it. "2,5" is refused for its
// three characters in a field of two.
TEST_F(TableMatchesThePrintout, ArgumentsAreCheckedAsTheDialogueChecksThem) {
    const std::string stamm = (dir / "Stamm.dat").string();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"table", "11", "0", "10"}, "N: \"11\" is no table (1 to 10)"},
        {{"table", "0", "0", "10"}, "is no table"},
        {{"table", "2,5", "0", "10"}, "longer than the form's field of 2 characters"},
        {{"table", "1", "9000000,01", "10"}, "FROM: \"9000000,01\" is above 9000000"},
        {{"table", "1", "0", "zehn"}, "TO: \"zehn\" is not a number"},
        {{"table", "1", "0"}, "TO is required"},
        {{"table", "1", "0", "10", "--stamm", (dir / "none").string()}, "no settings"},
    };
    for (const auto& c : cases) {
        const CliRun r = run_cli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const CliRun r = run_cli({"table", "2", "10", "10", "--stamm", stamm, "--format", "jsonl"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The 25 characters end inside the second value. Asked for 10 alone, the table answers with
    // the bracket around it, which starts at 9.90.
    EXPECT_EQ(r.out.substr(0, 25), "{\"from\":\"9.90\",\"to\":\"10.0");
}

TEST(IncomeTax, OneLinePerIncomeAsTheScreenShowsIt) {
    const CliRun r = run_cli({"income-tax", "0", "50000", "50000,5", "keins"});
    // One unreadable income sets the status to 1, yet it keeps its place in the output as a row
    // with an error and an empty tax.
    EXPECT_EQ(r.status, 1);
    const std::vector<Record> rows = csv_records(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("tax"), "0.00");
    EXPECT_EQ(rows[0].at("rate"), "0.00");  // no division by an income of 0
    EXPECT_EQ(rows[1].at("income"), "50000.00");
    EXPECT_EQ(rows[1].at("tax"), "11084.00");
    EXPECT_EQ(rows[1].at("solidarity_surcharge"), "831.30");
    // The rate includes the surcharge: 11084.00 + 831.30 = 11915.30, which is 23.83 percent of
    // 50000.
    EXPECT_EQ(rows[1].at("rate"), "23.83");
    EXPECT_EQ(rows[2].at("income"), "50000.50");
    EXPECT_EQ(rows[3].at("error"), "income: \"keins\" is not a number");
    EXPECT_EQ(rows[3].at("tax"), "");

    // The Splittingtabelle taxes half the income and doubles the tax.
    const CliRun split = run_cli({"income-tax", "--splitting", "100000", "--format", "jsonl"});
    const CliRun half = run_cli({"income-tax", "50000"});
    EXPECT_EQ(split.status, 0);
    EXPECT_NE(split.out.find("\"tax\":\"22168.00\""), std::string::npos) << split.out;
    // Ties the two runs together: twice this 11084.00 is the 22168.00 expected above.
    EXPECT_EQ(csv_records(half.out).at(0).at("tax"), "11084.00");
}

}  // namespace
