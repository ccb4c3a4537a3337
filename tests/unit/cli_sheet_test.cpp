// brixo95 calc against the net pay form: the same cases typed into the form and printed
// on its result sheet give the same amounts, pfennig for pfennig.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "records/case_rows.h"
#include "records/entry.h"
#include "cli_support.h"
#include "netpay_support.h"
#include "netpay/text.h"

namespace {

// The inputs in the form's order, as typed (an empty text: Enter on the untouched field).
const char* const kColumns[] = {"direction",       "pay_period_table",   "period_count",         "table_kind",
                                "fund_choice",     "pension_insured",    "unemployment_insured", "care_insured",
                                "church_taxable",  "age_relief",         "tax_class",            "child_allowances",
                                "tax_free_allowance", "pension_payments", "gross_wage",          "taxable_wage",
                                "insurable_wage",  "deduction_or_addition"};
// Eighteen fields, index 0 to 17. varied_cases and type_and_print address them by number, so a
// column put in the middle moves gross_wage away from c[14], and both have to change with it.
constexpr std::size_t kFields = std::size(kColumns);

using Case = std::array<std::string, kFields>;

// Varied accepted cases: every pay period, table kind, fund, class and liability, wages
// with a decimal point or comma, and now and then a wage of its own for tax or insurance.
std::vector<Case> varied_cases(int count) {
    // The seed is fixed, so a failing case number stands for the same case in the next run. No
    // draw depends on count: varied_cases(200) gives the first 200 cases of varied_cases(300).
    std::mt19937 rng(1995);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // A wage below max_dm with two pfennig digits from 10 to 99, which need no leading zero. One
    // in four loses its last three characters, so "1234,56" becomes "1234".
    auto amount = [&](int max_dm) {
        std::string s = std::to_string(pick(max_dm)) + (pick(2) ? "," : ".") + std::to_string(10 + pick(90));
        return pick(4) == 0 ? s.substr(0, s.size() - 3) : s;  // some whole amounts
    };
    std::vector<Case> cases;
    for (int i = 0; i < count; ++i) {
        Case c;
        const bool net_to_gross = pick(5) == 0;
        const int period = pick(5);
        // Bounds the wages by pay period. Periods 2 and 3 have the low bounds of 700 and 3000 and
        // are also the two that get a count, from 0 to 7, in c[2].
        const int max_wage = period == 4 ? 200000 : period == 2 ? 700 : period == 3 ? 3000 : 16000;
        c[0] = net_to_gross ? "1" : "0";
        c[1] = std::to_string(period);
        c[2] = period == 2 || period == 3 ? std::to_string(pick(8)) : "";
        c[3] = std::to_string(1 + pick(4));
        c[4] = std::to_string(pick(6));
        // The liabilities c[5] to c[8] are set in four of five cases. c[9] is set in three of
        // four, and the next line keeps a third of those, so about one case in four has it.
        for (std::size_t k = 5; k <= 9; ++k) c[k] = std::to_string(pick(k == 9 ? 4 : 5) == 0 ? 0 : 1);
        if (c[9] == "1") c[9] = pick(3) == 0 ? "1" : "0";
        c[10] = std::to_string(pick(7));
        // Counted in halves, 0 to 24, so that half allowances occur: 5 gives "2,5", 24 gives "12".
        const int halves = pick(3) == 0 ? pick(25) : 0;
        c[11] = std::to_string(halves / 2) + (halves % 2 ? ",5" : "");
        c[12] = pick(3) == 0 ? amount(max_wage / 4) : "0";
        c[13] = pick(5) == 0 ? amount(max_wage / 2) : "0";
        c[14] = amount(max_wage);
        // Net to gross leaves c[15] and c[16] empty, because the form does not ask for them there.
        // The list still carries them as blank columns, so each row keeps its 18 fields.
        if (!net_to_gross) {
            c[15] = pick(4) == 0 ? amount(max_wage) : "";
            c[16] = pick(4) == 0 ? amount(max_wage) : "";
        }
        c[17] = pick(3) == 0 ? (pick(2) ? "-" : "") + amount(500) : "0";
        cases.push_back(c);
    }
    return cases;
}

// Queues the keys of a whole case first and then opens the form, which works through them. The
// caller has to know beforehand whether the case has a result, since a sheet and a failed search
// need different closing keys; both tests on varied cases take this from calc's error column.
struct CalcMatchesTheSheet : NetPayScreen {
    // Types the case into the form from its first field and prints its sheet.
    // The heading, in code page 437, is typed into its field (none: Enter keeps the last).
    void type_and_print(const Case& c, bool matches, const std::string& heading = {}) {
        // Starts at 1: the direction is not typed but chosen by the argument of open below.
        for (std::size_t k = 1; k < kFields; ++k) {
            // The keys have to follow the form's questions exactly. A text for a field that is not
            // asked would land in the next one and shift all that follow.
            if (k == 2 && c[1] != "2" && c[1] != "3") continue;  // the form asks no count
            if ((k == 15 || k == 16) && c[0] == "1") continue;  // nor these in net to gross
            if (c[k].empty()) enter();
            else entry(c[k]);
        }
        if (matches) {
            con.push('D');
            // Taken as unsigned char so that a byte such as \x81 is pushed as 129 and not as a
            // negative number where char is signed.
            for (unsigned char ch : heading) con.push(ch);
            enter();
            con.push(key::Esc);
        } else {
            con.push(key::Enter);  // the search's message
            con.push(key::Esc);    // out of the wage field
        }
        // Comes last, since the form needs its keys waiting when it runs.
        open(c[0] != "0" ? kNetToGross : kGrossToNet);
    }
};

// The ten characters from index 68 on, without their blanks. A line shorter than 78 characters
// gives "?", which equals no amount, so the comparison fails with a readable value.
std::string amount_at(const std::string& line) { return line.size() < 78 ? "?" : records::trimmed(line.substr(68, 10)); }

// Runs calc once over the whole list, then types the cases one by one and compares each sheet with
// the row of the same index.
TEST_F(CalcMatchesTheSheet, ForAFewHundredVariedCases) {
    const std::vector<Case> cases = varied_cases(300);
    std::string csv;
    for (std::size_t k = 0; k < kFields; ++k) csv += std::string(k ? "," : "") + kColumns[k];
    csv += "\n";
    for (const Case& c : cases) {
        // Each value is quoted, because a decimal comma as in "1234,56" would otherwise split into
        // two columns.
        for (std::size_t k = 0; k < kFields; ++k) csv += (k ? "," : "") + ("\"" + c[k] + "\"");
        csv += "\n";
    }
    write_file(dir / "calc.dat", kShippedStamm);
    const CliRun run = run_cli({"calc", "--stamm", (dir / "calc.dat").string()}, csv);
    const std::vector<Record> rows = csv_records(run.out);
    // Rows are paired with cases by index alone, so a missing row has to stop the test here.
    ASSERT_EQ(rows.size(), cases.size()) << run.err;

    int printed = 0, searches = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Record& row = rows[i];
        const bool matches = row.at("error").empty();
        // Only a search may fail, and then the form says so too.
        ASSERT_TRUE(matches || row.at("error").find("no gross wage gives") != std::string::npos) << row.at("error");
        // Printouts add up in LPT1.PRN. Without the removal, the search for the first
        // Steuertabelle line below would find an earlier case's sheet.
        std::filesystem::remove(dir / "LPT1.PRN");
        type_and_print(cases[i], matches);
        if (!matches) {
            ASSERT_GE(con.at_keys.size(), 2u);
            // The last two keys of a failed search are Enter on the message and Esc out of the
            // field, so the message stands on the screen kept for the last key but one.
            const VideoMemory& at_message = con.at_keys[con.at_keys.size() - 2];
            std::string hint;
            // Columns 4 to 27 are 24 cells, the exact length of the expected text.
            for (int col = 4; col < 28; ++col) hint += static_cast<char>(at_message.at(21, col).ch);
            EXPECT_EQ(hint, "Kein Bruttolohn gefunden") << "case " << i;
            continue;
        }
        const std::vector<std::string> sheet = crlf_lines(read_file(dir / "LPT1.PRN"));
        std::size_t top = 0;
        while (top < sheet.size() && sheet[top].rfind("Steuertabelle    : ", 0) != 0) ++top;
        // The furthest line read is top + 13. If no Steuertabelle line was found, top equals the
        // size and this fails too.
        ASSERT_LT(top + 13, sheet.size()) << "no sheet for case " << i;
        // Lines 8 to 15 of the sheet carry the deductions, 17 the net wage, 20 the payout.
        const std::size_t lines[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 13};
        for (std::size_t k = 0; k < std::size(lines); ++k)
            EXPECT_EQ(row.at(brixo95::result_fields()[k].name), amount_at(sheet[top + lines[k]]))
                << "case " << i << " " << brixo95::result_fields()[k].name;
        // In net to gross the wage found by the search stands on the Steuertabelle line itself, in
        // the same columns as the other amounts.
        if (cases[i][0] == "1") {
            EXPECT_EQ(row.at("found_gross"), amount_at(sheet[top])) << "case " << i;
            ++searches;
        }
        ++printed;
    }
    // Keeps the test from passing on failed searches alone: at most 49 of the 300 cases may go
    // without a sheet.
    EXPECT_GT(printed, 250);
    EXPECT_GT(searches, 30);
}

// The text pdftotext reads from each page of a PDF.
std::vector<std::string> pdf_pages(const std::filesystem::path& pdf) {
    const std::string command = "pdftotext -layout " + pdf.string() + " -";
    std::FILE* p = ::popen(command.c_str(), "r");
    std::string text;
    char buf[4096];
    // p is tested before the read, so a pipe that did not open gives an empty text and then the
    // failed expectation below.
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    EXPECT_EQ(p ? ::pclose(p) : -1, 0) << command;
    std::vector<std::string> pages(1);
    for (char ch : text) {
        // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
        // rest, which is dropped after the loop.
        if (ch == '\f') pages.emplace_back();
        else pages.back() += ch;
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

using SheetsMatchTheScreens = CalcMatchesTheSheet;

// Builds the list and the form's printout side by side, row by row, then gives the whole list to
// sheets and compares bytes, counts and PDF pages.
TEST_F(SheetsMatchTheScreens, TwoHundredRowsGiveTheBytesAndPagesOfTwoHundredPrintsFromTheForm) {
    // Headings with umlauts and blanks, in UTF-8 for the list and code page 437 for the keys.
    const std::pair<const char*, const char*> names[] = {
        {"J\xC3\xBCrgen M\xC3\xBCller", "J\x81rgen M\x81ller"},
        {"Renate Gro\xC3\x9F", "Renate Gro\xE1"},
        {"\xC3\x96mer \xC3\x84rmel", "\x99mer \x8Ermel"},
        {"Zo\xC3\xAB B\xC3\xA4" "cker", "Zo\x89 B\x84" "cker"},
    };
    const std::vector<Case> cases = varied_cases(200);
    std::string csv = "heading";
    for (const char* column : kColumns) csv += std::string(",") + column;
    csv += "\n";
    int expected_sheets = 0;
    // Removed once, before the loop only: the printouts have to gather in the file in the order of
    // the rows.
    std::filesystem::remove(dir / "LPT1.PRN");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The four names take turns, each in its two encodings. The number added to them is plain
        // ASCII and so has the same bytes in both.
        const auto& [utf8, cp437] = names[i % std::size(names)];
        const std::string number = " Lohn 03/1995 Nr. " + std::to_string(i);
        csv += "\"" + std::string(utf8) + number + "\"";
        for (const std::string& v : cases[i]) csv += ",\"" + v + "\"";
        // The search from size() - 2 below steps over this newline to the one before the row, so
        // calc gets the header and this row alone.
        csv += "\n";
        // The form prints what the search matches; calc says which those are.
        const CliRun one = run_cli({"calc", "--stamm", (dir / "Stamm.dat").string()},
                                   csv.substr(0, csv.find('\n') + 1) + csv.substr(csv.rfind('\n', csv.size() - 2) + 1));
        const bool matches = csv_records(one.out).at(0).at("error").empty();
        type_and_print(cases[i], matches, cp437 + number);
        expected_sheets += matches;
    }
    write_file(dir / "staff.csv", csv);
    const std::string stamm = (dir / "Stamm.dat").string();

    const CliRun prn = run_cli({"sheets", "--stamm", stamm, (dir / "staff.csv").string(), "--prn", (dir / "sheets.prn").string()});
    // One row without a sheet is enough for status 1, though the other rows are printed.
    EXPECT_EQ(prn.status, expected_sheets == 200 ? 0 : 1) << prn.err;
    EXPECT_EQ(prn.out, (dir / "sheets.prn").string() + ": " + std::to_string(expected_sheets) + " sheets\n");
    EXPECT_GT(expected_sheets, 160);
    const std::string screens = read_file(dir / "LPT1.PRN");
    // Compared inside EXPECT_TRUE so that a difference does not write both printouts into the test
    // log.
    EXPECT_TRUE(read_file(dir / "sheets.prn") == screens) << "the bytes differ from the screens' printouts";
    // The same bytes to standard output with --prn -, and no file named "-".
    const CliRun to_stdout = run_cli({"sheets", "--stamm", stamm, (dir / "staff.csv").string(), "--prn", "-"});
    // With the sheets on standard output, the line with their count goes to standard error; mixed
    // into the output it would break the comparison of bytes.
    EXPECT_EQ(to_stdout.status, prn.status);
    EXPECT_TRUE(to_stdout.out == screens) << "the bytes on standard output differ from the screens' printouts";
    EXPECT_NE(to_stdout.err.find("brixo95: " + std::to_string(expected_sheets) + " sheets to standard output"),
              std::string::npos)
        << to_stdout.err;
    EXPECT_FALSE(std::filesystem::exists("-"));

    const CliRun pdf = run_cli({"sheets", "--stamm", stamm, (dir / "staff.csv").string(), "-o", (dir / "sheets.pdf").string()});
    EXPECT_EQ(pdf.status, prn.status) << pdf.err;
    // The reference is the form's own printout turned into a PDF, so both page lists come through
    // the same reader.
    ASSERT_EQ(run_cli({"pdf", (dir / "LPT1.PRN").string(), "-o", (dir / "screens.pdf").string()}).status, 0);
    const std::vector<std::string> pages = pdf_pages(dir / "sheets.pdf"), reference = pdf_pages(dir / "screens.pdf");
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(expected_sheets));
    EXPECT_EQ(pages, reference);
    // Equal pages could both have lost the umlauts, so one heading is checked against its text.
    // This needs case 0 to have a sheet.
    EXPECT_NE(pages[0].find("J\xC3\xBCrgen M\xC3\xBCller Lohn 03/1995 Nr. 0"), std::string::npos) << pages[0];
}

// A typed allowance prints in its shortest form, as typed (64.26, not the 64.26000000000001
// of sixteen digits), on the screens' sheet and on every sheet of `sheets`: one table of
// typed texts and the printed form (tests/data/plain_numbers.csv), for every face.
TEST_F(SheetsMatchTheScreens, AnAllowancePrintsInItsShortestForm) {
    std::ifstream in(std::string(BRIXO_TEST_DATA_DIR) + "/plain_numbers.csv", std::ios::binary);
    std::stringstream table;
    table << in.rdbuf();
    const std::vector<Record> rows = csv_records(table.str());
    // An unreadable table gives no rows, and the comparisons below would then pass with nothing
    // compared.
    ASSERT_GT(rows.size(), 10u);
    std::string csv;
    for (const char* column : kColumns) csv += std::string(csv.empty() ? "" : ",") + column;
    csv += "\n";
    std::filesystem::remove(dir / "LPT1.PRN");
    for (const Record& r : rows) {
        const Case c{"0", "1", "", "1", "1", "1", "1", "1", "1", "0", "1", "0", r.at("allowance"), "0", "4000", "", "", "0"};
        // The values go unquoted, so no allowance in the table may hold a comma. The end of the
        // row is known by address, since the last value "0" occurs in other fields too.
        for (const std::string& v : c) csv += v + (&v == &c.back() ? "\n" : ",");
        type_and_print(c, true);
    }
    const std::vector<std::string> screens = crlf_lines(read_file(dir / "LPT1.PRN"));
    const std::string prn = (dir / "sheets.prn").string();
    write_file(dir / "staff.csv", csv);
    ASSERT_EQ(run_cli({"sheets", "--stamm", (dir / "Stamm.dat").string(), (dir / "staff.csv").string(), "--prn", prn}).status, 0);
    const std::vector<std::string> sheets = crlf_lines(read_file(prn));
    for (const std::vector<std::string>* printed : {&screens, &sheets}) {
        // The label takes 18 of the 42 characters compared, which leaves 24 for the allowance and
        // its blanks. What follows on the line is not looked at.
        std::vector<std::string> allowances;
        for (const std::string& line : *printed)
            if (line.starts_with("Steuerfreibetrag :")) allowances.push_back(line.substr(0, 42));
        ASSERT_EQ(allowances.size(), rows.size()) << (printed == &screens ? "screens" : "sheets");
        for (std::size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(allowances[k], netpay::padded("Steuerfreibetrag :" + rows[k].at("printed"), 42))
                << (printed == &screens ? "screens, " : "sheets, ") << rows[k].at("allowance");
    }
}

// Three headings are printed and three refused, with 47 and 48 characters on either side of the
// length limit. A refused row does not keep the others from printing.
TEST_F(CliFixture, SheetsRefuseWhatTheHeadingFieldCannotTakeAndPrintTheRest) {
    const struct {
        const char* heading;
        const char* reason;  // empty: printed
    } rows[] = {
        {"", ""},
        {"  zwei Blanks vorn, \xC3\xA4 \xC3\x9F", ""},
        {"12345678901234567890123456789012345678901234567", ""},
        {"123456789012345678901234567890123456789012345678", "longer than the form's heading field of 47 characters"},
        {"Preis in \xE2\x82\xAC", "holds a character that code page 437 does not have"},
        {"Tab\there", "holds a control character, which cannot be typed"},
    };
    std::string csv = "tax_class,gross_wage,heading\n";
    for (const auto& r : rows) csv += std::string("1,4000,\"") + r.heading + "\"\n";
    const std::string prn = (dir / "out.prn").string();
    const CliRun run = run_cli({"sheets", "--stamm", stamm, "--prn", prn}, csv);
    EXPECT_EQ(run.status, 1);
    const std::string bytes = read_file(prn);
    std::size_t sheets = 0;
    // Counts the sheets by the printer reset ESC @ at the start of each one.
    for (std::size_t at = 0; (at = bytes.find("\x1B@", at)) != std::string::npos; ++at) ++sheets;
    EXPECT_EQ(sheets, 3u);
    // Typed blanks are kept by the field as the character 255.
    EXPECT_NE(bytes.find("\r\n\xFF\xFFzwei\xFF" "Blanks\xFFvorn,\xFF\x84\xFF\xE1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\x1B-1\r\n\r\n\x1B-0"), std::string::npos);  // the empty heading
    for (std::size_t k = 0; k < std::size(rows); ++k)
        if (*rows[k].reason) {
            // The header is row 1, so rows[0] is row 2 and the first refused heading, rows[3], is
            // reported as row 5.
            EXPECT_NE(run.err.find("row " + std::to_string(k + 2) + ": heading: "), std::string::npos) << run.err;
        }
    for (const auto& r : rows)
        if (*r.reason) { EXPECT_NE(run.err.find(r.reason), std::string::npos) << r.reason; }

    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"sheets", "--stamm", stamm}, "sheets needs -o FILE.pdf or --prn FILE"},
        {{"sheets", "--stamm", stamm, "-o", "a.pdf", "--prn", prn}, "-o and --prn cannot both be given"},
        {{"sheets", "--stamm", stamm, "--prn", prn, "--heading-column", "Name"}, "no heading column \"Name\""},
        {{"sheets", "--stamm", stamm, "--prn", prn, "--printer-type", "5"}, "--printer-type"},
    };
    // Wrong options end with status 2, unlike the status 1 of a run in which single rows were
    // refused.
    for (const auto& r : refused) {
        const CliRun bad = run_cli(r.args, csv);
        EXPECT_EQ(bad.status, 2) << r.message;
        EXPECT_NE(bad.err.find(r.message), std::string::npos) << bad.err;
    }
}

}  // namespace
