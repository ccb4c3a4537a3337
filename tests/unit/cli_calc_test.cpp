/*
 * Feeds CSV text to the calc command and checks three things: the exit status, the rows on
 * standard output and the messages on standard error. Status 0 goes with rows that all computed, 1
 * with output in which some row was refused but still printed, 2 with a command that could not
 * run. One reference case, tax class 1 and gross 4000 giving net 2364.63, recurs through the
 * tests, so a change to the calculation or the settings shows up in many of them at once. The
 * fixture supplies a scratch folder and a settings file, and results are read back by column name,
 * or as raw text where order or quoting matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "records/amounts.h"
#include "cli_support.h"

namespace {

using Calc = CliFixture;

// The names are paired by index with the figures in k4000, so both arrays must keep the same order
// and length; the loops take their bound from this one alone.
const char* const kAmounts[] = {"wage_tax",           "solidarity_surcharge",      "church_tax",
                                "health_contribution", "pension_contribution",      "unemployment_contribution",
                                "care_contribution",   "chamber_contribution",      "net_wage"};
// The first eight figures are the deductions and add up to 1635.37; 4000.00 less that is the last
// one, 2364.63.
const char* const k4000[] = {"720.50", "54.03", "64.84", "268.00", "372.00", "130.00", "20.00", "6.00", "2364.63"};

// Direction 0 goes from gross to net, direction 1 searches for the gross wage that yields the
// given net. Both are mixed in one input to show that the direction is taken per row.
TEST_F(Calc, The4000CaseAndNetToGross2000InCsv) {
    // In the second row gross_wage holds the wanted net of 2000, and the empty third field leaves
    // the addition at its start value.
    const CliRun r = calc("tax_class,gross_wage,deduction_or_addition,direction\n1,4000,-200,0\n1,2000,,1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The inputs left out are named once, with what they take.
    EXPECT_EQ(r.err,
              "brixo95: inputs without a column take the form's start values: pay_period_table 1, period_count 0, "
              "table_kind 1, fund_choice 1, pension_insured 1, unemployment_insured 1, care_insured 1, church_taxable 1, "
              "age_relief 0, child_allowances 0, tax_free_allowance 0, pension_payments 0, taxable_wage = gross_wage, "
              "insurable_wage = taxable_wage\n");
    const std::vector<Record> rows = csv_records(r.out);
    // An assertion, not an expectation: it ends the test here, because the lines below index both
    // rows.
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t k = 0; k < std::size(kAmounts); ++k) EXPECT_EQ(rows[0].at(kAmounts[k]), k4000[k]) << kAmounts[k];
    // The addition changes the payout but not the net wage: 2364.63 - 200.00 = 2164.63.
    EXPECT_EQ(rows[0].at("payout"), "2164.63");
    // Nothing is searched for in direction 0, yet the two search columns are there, since the
    // header names direction. They stay empty.
    EXPECT_EQ(rows[0].at("found_gross"), "");
    EXPECT_EQ(rows[0].at("trials"), "");
    EXPECT_EQ(rows[0].at("error"), "");
    EXPECT_EQ(rows[1].at("found_gross"), "3236.20");
    EXPECT_EQ(rows[1].at("trials"), "20");
    // The net recomputed from the found gross of 3236.20 must hit the wanted amount to the
    // pfennig.
    EXPECT_EQ(rows[1].at("net_wage"), "2000.00");
    // The input columns first, as given, then the results in their fixed order.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "tax_class,gross_wage,deduction_or_addition,direction,wage_tax,solidarity_surcharge,church_tax,"
              "health_contribution,pension_contribution,unemployment_contribution,care_contribution,"
              "chamber_contribution,net_wage,payout,found_gross,trials,error");
}

TEST_F(Calc, The4000CaseAndNetToGross2000InJsonl) {
    // The third row asks for a net of -5, which cannot be reached. It raises the status to 1 but
    // must not cost the other two rows their results.
    const CliRun r = calc("direction,tax_class,gross_wage\n0,1,4000\n1,1,2000\n1,1,-5\n", {"--format", "jsonl"});
    EXPECT_EQ(r.status, 1);
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> rows;
    // parse throws on a line that is not one complete JSON value, which fails the test, so this
    // also checks that each record sits on a line of its own.
    for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(rows.size(), 3u);
    // Amounts are JSON strings with two decimals, so they compare as text; a number such as 720.5
    // would not match "720.50".
    for (std::size_t k = 0; k < std::size(kAmounts); ++k) EXPECT_EQ(rows[0][kAmounts[k]], k4000[k]) << kAmounts[k];
    EXPECT_TRUE(rows[0]["error"].is_null());
    EXPECT_TRUE(rows[0]["found_gross"].is_null());
    EXPECT_EQ(rows[0]["gross_wage"], "4000");  // inputs pass through as their text
    EXPECT_EQ(rows[1]["found_gross"], "3236.20");
    EXPECT_EQ(rows[1]["trials"], 20);
    // A wanted net no gross wage gives: results null, the reason in error.
    EXPECT_TRUE(rows[2]["net_wage"].is_null());
    // The wanted net comes back in the message as a formatted amount: the input -5 is shown as
    // -5.00.
    EXPECT_NE(rows[2]["error"].get<std::string>().find("no gross wage gives the net wage -5.00"), std::string::npos);
}

TEST_F(Calc, JsonLinesAreByteForByteTheJsonLibrarysTextOfEachRecord) {
    // Written as text, each line must still be what the library makes of the same object:
    // umlauts kept, quotes, backslashes and control bytes escaped, bytes that are not
    // UTF-8 replaced, null for what is not shown, the trials as a number.
    const CliRun r = calc("note,tax_class,direction,gross_wage,\"k\\\"\"ey\"\n"
                          "plain,1,0,4000,x\n"
                          "\"M\xC3\xBCller \"\"q\"\" \\ \t\x01\x7F\",1,1,2000,\xFF\xC3\n"
                          ",9,0,4000,\n",
                          {"--format", "jsonl"});
    // The last row's tax class 9 is refused, which gives status 1 and the null amounts checked
    // below.
    EXPECT_EQ(r.status, 1);
    std::istringstream lines(r.out);
    int n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        // ordered_json keeps the keys in the order they were read. The plain json type sorts them,
        // and the text dumped below would then differ from the line.
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(line);
        // The arguments ask for compact output (-1) with non-ASCII characters left as they are
        // (false). Parsing and dumping again must give back the same bytes.
        EXPECT_EQ(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), line);
        // n counts from 0 and JSON Lines has no header line, so 1 is the second data row, the one
        // with the difficult text.
        if (n == 1) {
            EXPECT_EQ(j["note"], "M\xC3\xBCller \"q\" \\ \t\x01\x7F");
            // The key is the header's name once its CSV quoting is undone: k, backslash, quote,
            // ey. The value's two bytes, 0xFF and a 0xC3 with nothing after it, are replaced one
            // by one, giving two U+FFFD.
            EXPECT_EQ(j["k\\\"ey"], "\xEF\xBF\xBD\xEF\xBF\xBD");
            EXPECT_EQ(j["trials"], 20);
        }
        if (n == 2) { EXPECT_TRUE(j["wage_tax"].is_null()); }
    }
    // Without this count, empty output would pass, as the loop would then check nothing.
    EXPECT_EQ(n, 3);
}

// The first two rows must agree: an empty field counts the same as a column that is not there, so
// blank wages are taken over from the gross wage.
TEST_F(Calc, ColumnsInAnyOrderMissingOnesTakeTheFormsValues) {
    // Reordered, with the start values and take-over spelled out, and all of them left out.
    const CliRun r = calc(
        "gross_wage,church_taxable,tax_class,taxable_wage,insurable_wage,fund_choice,pay_period_table\n"
        "4000,1,1,4000,4000,1,1\n"
        "4000,1,1,,,1,1\n"
        "4000,0,1,,,1,1\n"
        // A taxable wage of its own: the insurable wage takes it over, as Enter does in the form.
        "4000,1,1,3000,,1,1\n"
        "3000,1,1,,,1,1\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<Record> rows = csv_records(r.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].at("net_wage"), "2364.63");
    EXPECT_EQ(rows[1].at("net_wage"), "2364.63");
    // Without church tax the net rises by exactly that deduction: 2364.63 + 64.84 = 2429.47.
    EXPECT_EQ(rows[2].at("net_wage"), "2429.47");
    // Row 3 has gross 4000 but taxable 3000, row 4 gross 3000 with nothing else given. Both end up
    // with taxable and insurable wages of 3000, so their deductions must match, while their nets
    // differ by 1000.00, or 100000 pfennig.
    for (const char* same : {"wage_tax", "church_tax", "health_contribution", "pension_contribution", "chamber_contribution"})
        EXPECT_EQ(rows[3].at(same), rows[4].at(same)) << same;
    // The net wage is still the gross wage of 4000 less the deductions.
    EXPECT_EQ(records::pfennig_of(rows[3].at("net_wage")) - records::pfennig_of(rows[4].at("net_wage")), 100000);

    const CliRun bare = calc("tax_class,gross_wage\n1,4000\n");
    EXPECT_EQ(csv_records(bare.out).at(0).at("net_wage"), "2364.63");
}

// Columns the calculation does not know, here emp, month and note, are carried to the output.
// Leading zeros, doubled quotes and a comma inside a value must survive the trip.
TEST_F(Calc, OtherColumnsPassThroughUnchanged) {
    const CliRun r = calc("emp,tax_class,month,gross_wage,note\n"
                          "0815,1,1995-03,\"4000,00\",\"says \"\"hi\"\", twice\"\n"
                          "  0816 ,1,,4000, \n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<Record> rows = csv_records(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("emp"), "0815");
    EXPECT_EQ(rows[0].at("month"), "1995-03");
    // The input column repeats the text as it came, with its decimal comma, although the
    // calculation reads it as 4000.
    EXPECT_EQ(rows[0].at("gross_wage"), "4000,00");
    EXPECT_EQ(rows[0].at("note"), "says \"hi\", twice");
    EXPECT_EQ(rows[0].at("net_wage"), "2364.63");  // the decimal comma as in the form
    // Blanks are part of a passed-through value, quoted on the way out so they stay.
    EXPECT_EQ(rows[1].at("emp"), "  0816 ");
    EXPECT_EQ(rows[1].at("note"), " ");
    // Looked up in the raw output because csv_records takes the quotes off, and the quotes are
    // what is checked here.
    EXPECT_NE(r.out.find("\n\"  0816 \",1,,4000,\" \",720.50,"), std::string::npos) << r.out;
    // All input columns, known or not, stand before the first result column.
    EXPECT_EQ(r.out.substr(0, r.out.find("wage_tax")), "emp,tax_class,month,gross_wage,note,");
}

TEST_F(Calc, EveryKindOfBadRowKeepsItsPlaceAndSaysWhy) {
    struct Bad {
        const char* row;  // tax_class,gross_wage,child_allowances,taxable_wage,pay_period_table,direction
        const char* error;
    } cases[] = {
        {"1,4000 DM,,,,", "gross_wage: \"4000 DM\" is not a number"},
        {"1,-,,,,", "gross_wage: \"-\" is not a number"},
        {"7,4000,,,,", "tax_class: \"7\" is not accepted (0 to 6)"},
        {"-1,4000,,,,", "tax_class: \"-1\" has more than 1 places before the point"},
        {"1,4000,0.25,,,", "child_allowances: \"0.25\" is not accepted (0 to 12 in steps of 0.5)"},
        {"1,4000,12.5,,,", "child_allowances: \"12.5\" is not accepted (0 to 12 in steps of 0.5)"},
        {"1,4000,,,5,", "pay_period_table: \"5\" is not accepted (0 to 4)"},
        {"1,4000,,20000000.1,,", "taxable_wage: \"20000000.1\" has more than 7 places"},
        {"1,12345678,,,,", "gross_wage: \"12345678\" has more than 7 places before the point"},
        {"1,1234567.8901,,,,", "gross_wage: \"1234567.8901\" is longer than the form's field of 11 characters"},
        {"1,\"4.000,00\",,,,", "gross_wage: \"4.000,00\" has more than one decimal point"},
        {"1,40-00,,,,", "gross_wage: \"40-00\" may have one minus sign, at the start"},
        {"1,4000,,,,2", "direction: \"2\" is not accepted (0 gross to net, 1 net to gross)"},
        {"1,-100,,,,1", "gross_wage: no gross wage gives the net wage -100.00"},
        {"1,4000,,,", "the row has 5 values, the header 6"},
        {"9,x,,,,", "gross_wage: \"x\" is not a number; tax_class: \"9\" is not accepted (0 to 6)"},
    };
    std::string input = "tax_class,gross_wage,child_allowances,taxable_wage,pay_period_table,direction\n";
    // A good row follows each bad one, so an error that leaks into the next row, or a lost row
    // that shifts the rest, is noticed.
    for (const Bad& b : cases) input += std::string(b.row) + "\n1,4000,,,,\n";
    const CliRun r = calc(input);
    EXPECT_EQ(r.status, 1);
    const std::vector<Record> rows = csv_records(r.out);
    ASSERT_EQ(rows.size(), 2 * std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // Case k sits at row 2k and its good neighbour at 2k + 1: for k = 2, the tax class 7,
        // these are rows 4 and 5.
        const Record& bad = rows[2 * k];
        // A search, not a comparison, so a case passes when its text is only part of the cell. The
        // last case has two faults joined by a semicolon, the wage's before the tax class's
        // although its column comes second.
        EXPECT_NE(bad.at("error").find(cases[k].error), std::string::npos) << cases[k].row << ": " << bad.at("error");
        // A refused row shows no partial results: its result cells are empty, not zero.
        for (const char* a : {"wage_tax", "net_wage", "payout", "found_gross", "trials"}) EXPECT_EQ(bad.at(a), "") << a;
        EXPECT_EQ(rows[2 * k + 1].at("net_wage"), "2364.63") << "after " << cases[k].row;
        EXPECT_EQ(rows[2 * k + 1].at("error"), "");
    }
}

TEST_F(Calc, AcceptedValuesAreAdjustedAsTheFormAdjustsThem) {
    // A negative Freibetrag counts as none; a day table's count of 0 as one day.
    const CliRun r = calc("tax_class,tax_free_allowance,pay_period_table,period_count,gross_wage\n"
                          "1,-100,1,,4000\n"
                          "1,0,2,0,150\n"
                          "1,0,2,1,150\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<Record> rows = csv_records(r.out);
    EXPECT_EQ(rows[0].at("net_wage"), "2364.63");
    // The rows with count 0 and count 1 are compared with each other, so no figure from the day
    // table has to be kept here.
    EXPECT_EQ(rows[1].at("wage_tax"), rows[2].at("wage_tax"));
    EXPECT_EQ(rows[1].at("health_contribution"), rows[2].at("health_contribution"));
}

TEST_F(Calc, EuroColumnsFollowTheirAmounts) {
    const CliRun r = calc("tax_class,gross_wage\n1,4000\n", {"--euro"});
    ASSERT_EQ(r.status, 0);
    const Record row = csv_records(r.out).at(0);
    EXPECT_EQ(row.at("net_wage_eur"), "1209.02");
    EXPECT_EQ(row.at("wage_tax_eur"), "368.39");
    // This header has no direction column, so found_gross and trials are left out and error
    // follows payout_eur directly.
    EXPECT_NE(r.out.find("net_wage,net_wage_eur,payout,payout_eur,error"), std::string::npos);

    // Divided by 1.95583 and rounded half up to the cent, on the pfennig amount.
    const std::pair<const char*, const char*> conversions[] = {
        {"2364.63", "1209.02"}, {"0.01", "0.01"}, {"0.00", "0.00"},   {"-0.01", "-0.01"},
        {"1.95", "1.00"},       {"0.02", "0.01"}, {"0.03", "0.02"},   {"-200.00", "-102.26"},
        {"1.96", "1.00"},       {"1.97", "1.01"}, {"9999999.99", "5112918.81"},
    };
    // Calls the conversion directly, without the command. 0.01 / 1.95583 is 0.0051 and rounds up
    // to 0.01, while 0.02 gives 0.0102 and rounds down to the same 0.01. Negative amounts mirror
    // the positive ones.
    for (auto [dm, eur] : conversions) EXPECT_EQ(records::euro_amount(dm), eur) << dm;
}

TEST_F(Calc, RowsComeOutInInputOrderAcrossManyBatches) {
    std::string input = "emp,tax_class,gross_wage\n";
    const char* wages[] = {"4000", "\"2500,50\"", "9000"};
    // Bad rows fall on i = 3, 10, 17 and so on, 2857 in all. As 7 and 3 share no factor, they land
    // on each of the three wages in turn. The wage with a decimal comma is quoted so that it stays
    // one field.
    for (int i = 0; i < 20000; ++i) input += std::to_string(i) + ",1," + (i % 7 == 3 ? "bad" : wages[i % 3]) + "\n";
    const CliRun r = calc(input);
    EXPECT_EQ(r.status, 1);
    const std::vector<Record> rows = csv_records(r.out);
    ASSERT_EQ(rows.size(), 20000u);
    std::map<std::string, std::string> net;  // per wage, as first seen
    for (int i = 0; i < 20000; ++i) {
        const Record& row = rows[static_cast<std::size_t>(i)];
        // Ends the test at the first row out of place; otherwise one shift would report a failure
        // for thousands of rows.
        ASSERT_EQ(row.at("emp"), std::to_string(i));
        EXPECT_EQ(row.at("error").empty(), i % 7 != 3) << i;
        // emplace leaves an existing entry alone and returns it, so later rows are compared with
        // the first net seen for that wage text. Bad rows share the key "bad".
        auto [it, first] = net.emplace(row.at("gross_wage"), row.at("net_wage"));
        if (!first) {
            EXPECT_EQ(it->second, row.at("net_wage")) << i;
        }
    }
    EXPECT_EQ(net.at("4000"), "2364.63");
}

TEST_F(Calc, CommandsThatCannotRunSayWhyWithStatus2) {
    write_file(dir / "damaged.dat", "\"AOK\",13.4,\"BKK\"\r\n");
    // Opening a FIFO to read normally blocks until a writer comes, and none does here. A command
    // that opened it that way would hang the test, not fail it.
    ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0600), 0);  // never waited for
    // A valid input, so that the cases with a bad settings file can only stop because of that
    // file.
    write_file(dir / "input.csv", "tax_class,gross_wage\n1,4000\n");
    const std::string input = (dir / "input.csv").string();
    struct Case {
        std::vector<std::string> args;
        std::string stdin_text;
        const char* message;
    };
    std::vector<Case> cases = {
        {{"calc", "--stamm", (dir / "none.dat").string(), input}, "", "no settings: "},
        // Its first page is not mapped: reading it gives EIO.
        {{"calc", "--stamm", "/proc/self/mem", input}, "", "/proc/self/mem cannot be read: Input/output error"},
        {{"calc", "--stamm", (dir / "damaged.dat").string(), input}, "", "is damaged"},
        {{"calc", "--stamm", dir.string(), input}, "", "or not a regular file"},
        {{"calc", "--stamm", (dir / "fifo.dat").string(), input}, "", "or not a regular file"},
        {{"calc", "--stamm", stamm, (dir / "missing.csv").string()}, "", "cannot be opened"},
        {{"calc", "--stamm", stamm, dir.string()}, "", "is a folder"},
        {{"calc", "--stamm", stamm}, "", "no header: the input is empty"},
        {{"calc", "--stamm", stamm, "-"}, "1,4000\n", "no header: the first row names none"},
        {{"calc", "--stamm", stamm}, "gross_wage,gross_wage\n1,2\n", "names the column \"gross_wage\" twice"},
        {{"calc", "--stamm", stamm}, "gross_wage,net_wage\n1,2\n", "\"net_wage\", which is a result column"},
        // Bytes that are not UTF-8 all become U+FFFD in JSON: two such names would be one key.
        {{"calc", "--stamm", stamm, "--format", "jsonl"}, "\xFF,\xFE,tax_class,gross_wage\n1,2,1,3\n", "twice"},
        {{"calc", "--stamm", stamm, "--euro"}, "gross_wage,net_wage_eur\n1,2\n", "\"net_wage_eur\", which is a result column"},
        {{"calc", "--stamm", stamm, "--euro"}, "direction,gross_wage,found_gross_eur\n1,2,3\n", "\"found_gross_eur\", which is a result column"},
        {{"calc", "--stamm", stamm}, "tax_class,gross_wage\n1,\"4000\n", "not valid CSV after row 1"},
        {{"calc", "--stamm", stamm}, "tax_class,gross_wage\n1,40\"00\n", "not valid CSV after row 1"},
        {{"calc", "--stamm", stamm, "--format", "xml"}, "", "--format"},
        {{"calc", "--bogus"}, "", "--bogus"},
    };
    // Permission bits do not keep root from reading, so this case would fail there, as in a
    // container that runs as root. The effective user is the one the system checks.
    if (::geteuid() != 0) {  // root reads it all the same
        write_file(dir / "private.dat", kShippedStamm);
        std::filesystem::permissions(dir / "private.dat", std::filesystem::perms::none);
        cases.push_back({{"calc", "--stamm", (dir / "private.dat").string(), input}, "", "cannot be read: Permission denied"});
    }
    for (const Case& c : cases) {
        const CliRun r = run_cli(c.args, c.stdin_text);
        // Expectations let the loop go on, so one run reports all cases that fail.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Without --euro no result is named ..._eur: such a column passes through.
    const CliRun plain = run_cli({"calc", "--stamm", stamm}, "net_wage_eur,tax_class,gross_wage\nkept,1,4000\n");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(csv_records(plain.out).at(0).at("net_wage_eur"), "kept");
    // Given as a file, the same input computes.
    const CliRun ok = run_cli({"calc", "--stamm", stamm, input});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(csv_records(ok.out).at(0).at("net_wage"), "2364.63");
}

TEST_F(Calc, AByteOrderMarkAndCrLfLinesAreRead) {
    // The mark stands right before tax_class; if it were kept, the first column would have another
    // name. The last row has no line end and must still count.
    const CliRun r = calc("\xEF\xBB\xBFtax_class,gross_wage\r\n1,4000\r\n\r\n1,4000");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Record> rows = csv_records(r.out);
    ASSERT_EQ(rows.size(), 2u);  // the empty line is no row
    EXPECT_EQ(rows[1].at("net_wage"), "2364.63");
}

// Input whose reading throws: memory running out under a huge field, or anything else.
struct ThrowingInput : std::streambuf {
    // Called on each attempt to read. It is expected to throw, which lets a test choose the error.
    std::function<void()> raise;
    // No buffer is ever set up, so the stream's first read already ends up here.
    int_type underflow() override {
        raise();
        // Reached only if raise returns normally; the input then looks empty.
        return traits_type::eof();
    }
};

TEST_F(Calc, WhatEscapesACommandIsStatus2WithOneLine) {
    const struct Case {
        std::function<void()> raise;
        const char* message;
    } cases[] = {
        {[] { throw std::runtime_error("input lost"); }, "brixo95: input lost\n"},
        {[] { throw std::bad_alloc(); }, "brixo95: not enough memory\n"},
    };
    for (const Case& c : cases) {
        ThrowingInput buf;
        buf.raise = c.raise;
        std::istream in(&buf);
        // By default an istream catches what its buffer throws and merely sets badbit, which would
        // look like a failed read. With badbit in the mask it rethrows the original exception, so
        // this must be set before the command reads.
        in.exceptions(std::ios::badbit);  // the stream passes the error on
        std::ostringstream out, err;
        cli::Io io{in, out, err};
        EXPECT_EQ(cli::run_command_line({"calc", "--stamm", stamm}, io), 2) << c.message;
        // Compares the whole text, so a second line or a partial message would fail too.
        EXPECT_EQ(err.str(), c.message);
    }
}

TEST_F(Calc, MessagesQuotingTheInputShowItsControlCharactersEscaped) {
    // A hostile file sets the terminal's title (OSC 0), its clipboard (OSC 52), clears it
    // (CSI, also as the C1 byte); bytes that are no UTF-8 stay off the terminal too.
    const std::string title = "\x1B]0;TITLE\x07", clipboard = "\x1B]52;c;cm0gLXJmIH4=\x07", clear = "\x1B[2J";
    const std::string prn = (dir / "out.prn").string();
    const struct {
        std::vector<std::string> args;
        // Where a \x escape is followed by a character that is also a hex digit, the literal is
        // split in two, since the escape takes in as many hex digits as follow: "\x9B2" would be
        // read as one number.
        std::string input;
        // A bad value in a row gives 1, as the other rows can still be computed; a bad header or
        // option gives 2.
        int status;
        const char* shown;
    } cases[] = {
        {{"calc"}, "tax_class,gross_wage\n1," + title + "\n", 1, "row 2: gross_wage: \"\\x1b]0;TITLE\\x07\" is not a number"},
        {{"calc"}, "tax_class,gross_wage\n" + clipboard + ",4000\n", 1, "tax_class: \"\\x1b]52;c;cm0gLXJmIH4=\\x07\" is not"},
        {{"calc"}, "tax_class,gross_wage\n1,\"4\xC2\x9B" "2J\x7F\xFC\"\n", 1, "\"4\\u009b2J\\x7f\\xfc\" is not a number"},
        {{"calc"}, "tax_class,gross_wage," + clear + "," + clear + "\n", 2, "the column \"\\x1b[2J\" twice"},
        {{"calc"}, "tax_class,gross_wage,Tax_Class\x1B\n", 2,
         "\"Tax_Class\\x1b\" is no input but looks like tax_class: did you mean tax_class? (--pass Tax_Class\\x1b "},
        {{"calc", "--format", "jsonl"}, "tax_class,gross_wage,\xC2\x9B\xFF,\xC2\x9B\xFE\n", 2,
         "the column \"\\u009b\xEF\xBF\xBD\" twice (as JSON)"},
        {{"calc", "--pass", title}, "tax_class,gross_wage\n", 2, "--pass \"\\x1b]0;TITLE\\x07\": the header has no such"},
        {{"sheets", "--prn", prn}, "tax_class,gross_wage,heading\n1,4000," + title + "\n", 1,
         "row 2: heading: \"\\x1b]0;TITLE\\x07\" holds a control character"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Goes in right after the command's name, so the options of each case stay together behind
        // it.
        args.insert(args.begin() + 1, {"--stamm", stamm});
        const CliRun r = run_cli(args, c.input);
        EXPECT_EQ(r.status, c.status) << c.shown << ": " << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        // Finding the escaped form is not enough, as the raw bytes could also appear elsewhere in
        // the message.
        EXPECT_EQ(r.err.find_first_of("\x1B\x07\x7F\xFC\xFF"), std::string::npos) << c.shown;
        // Searched as a pair because 0x9B alone can belong to an ordinary character: U+00DB is
        // 0xC3 0x9B in UTF-8.
        EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos) << c.shown;
    }
}

}  // namespace
