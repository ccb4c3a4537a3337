// German numbers in, one table of spellings (tests/data/german_numbers.csv) through the
// core's two readings of a text and through calc's faces: German (--excel, --decimal-comma)
// and the point as the decimal separator (plain CSV). Each spelling is read as the value
// the table gives or refused with the code it names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "records/case_rows.h"
#include "cli_support.h"
#include "payroll/brixo95.h"

namespace {

using brixo95::NumberReading;

struct Spelling {
    std::string text, german, point;  // each: the value read, or the refusal's code
};

// A table of tests/data as records.
std::vector<Record> table(const std::string& name) {
    std::ifstream in(std::string(BRIXO_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return csv_records(bytes.str());
}

std::vector<Spelling> spellings() {
    std::vector<Spelling> out;
    for (const Record& r : table("german_numbers.csv")) out.push_back({r.at("text"), r.at("german"), r.at("point")});
    EXPECT_GT(out.size(), 15u);
    return out;
}

bool is_value(const std::string& outcome) { return !outcome.empty() && (outcome[0] == '-' || std::isdigit(outcome[0])); }

constexpr payroll::EntryLimits kWage{11, 7};

brixo95::Entry read_wage(const std::string& text, NumberReading reading) {
    return brixo95::read_entry(text, kWage, "gross_wage", reading);
}

TEST(GermanNumbers, TheCoreReadsEachSpellingAsTheTableSays) {
    for (const Spelling& s : spellings()) {
        for (const auto& [reading, outcome] : {std::pair{NumberReading::german, s.german}, std::pair{NumberReading::point, s.point}}) {
            SCOPED_TRACE(s.text + (reading == NumberReading::german ? " (German)" : " (point)"));
            const brixo95::Entry e = read_wage(s.text, reading);
            if (is_value(outcome)) {
                ASSERT_FALSE(e.refusal) << brixo95::words(*e.refusal, brixo95::Language::english);
                EXPECT_EQ(e.value, std::stod(outcome));
            } else {
                ASSERT_TRUE(e.refusal);
                EXPECT_STREQ(brixo95::code_name(e.refusal->code), outcome.c_str());
            }
        }
        // The screens' field reads as it always did: never ambiguous, never German.
        const brixo95::Entry form = read_wage(s.text, NumberReading::form);
        EXPECT_FALSE(form.refusal && (form.refusal->code == brixo95::RefusalCode::ambiguous_point ||
                                      form.refusal->code == brixo95::RefusalCode::german_number))
            << s.text;
    }
}

struct CalcFaces : CliFixture {
    // Each spelling a row of its own; the rows' net wage or error, in order.
    std::vector<Record> rows(const std::vector<Spelling>& all, const std::vector<std::string>& options) {
        const bool semicolons = !options.empty();
        std::string csv = semicolons ? "tax_class;gross_wage\n" : "tax_class,gross_wage\n";
        for (const Spelling& s : all) csv += std::string("1") + (semicolons ? ";" : ",") + "\"" + s.text + "\"\n";
        const CliRun r = calc(csv, options);
        EXPECT_EQ(r.status, 1) << r.err;
        records::CsvDialect d;
        d.delimiter = semicolons ? ';' : ',';
        if (semicolons && options[0] == "--excel") d.encoding = records::Encoding::cp1252;
        return csv_records(r.out, d);
    }

    std::string net_of(const std::string& value, bool comma) {
        std::string v = value;
        if (comma) std::replace(v.begin(), v.end(), '.', ',');
        const std::vector<Record> out = csv_records(calc("tax_class,gross_wage\n1," + value + "\n").out);
        std::string net = out.at(0).at("net_wage");
        if (comma) std::replace(net.begin(), net.end(), '.', ',');
        return net;
    }
};

TEST_F(CalcFaces, EverySpellingIsReadOrRefusedAsTheCoreReadsIt) {
    const std::vector<Spelling> all = spellings();
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--excel", "--headings", "en"},
          std::vector<std::string>{"--decimal-comma"}}) {
        const bool german = !options.empty();
        const std::vector<Record> out = rows(all, options);
        ASSERT_EQ(out.size(), all.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Spelling& s = all[k];
            SCOPED_TRACE(s.text + (german ? " " + options[0] : " (plain)"));
            const std::string& outcome = german ? s.german : s.point;
            if (is_value(outcome)) {
                EXPECT_EQ(out[k].at("error"), "");
                EXPECT_EQ(out[k].at("net_wage"), net_of(outcome, german));
            } else {
                const brixo95::Entry e = read_wage(s.text, german ? NumberReading::german : NumberReading::point);
                ASSERT_TRUE(e.refusal);
                EXPECT_EQ(out[k].at("error"), "gross_wage: " + brixo95::words(*e.refusal, brixo95::Language::english));
            }
        }
    }
}

// income-tax's and table's arguments are texts: "80.000" is ambiguous.
TEST_F(CalcFaces, ArgumentsWithThreePlacesAreAmbiguous) {
    const CliRun tax = run_cli({"income-tax", "80.000", "80000"});
    EXPECT_EQ(tax.status, 1);
    EXPECT_NE(tax.out.find("80.000,,,,\"income: \"\"80.000\"\" is ambiguous: write 80000 or 80.0\""), std::string::npos)
        << tax.out;
    EXPECT_NE(tax.out.find("80000.00,"), std::string::npos) << tax.out;
    const CliRun table = run_cli({"table", "9", "5.616", "5670"});
    EXPECT_EQ(table.status, 2);
    EXPECT_NE(table.err.find("FROM: \"5.616\" is ambiguous"), std::string::npos) << table.err;
}

}  // namespace

namespace {

// Each heading of tests/data/german_headings.csv is the input it names, or none.
TEST(GermanHeadings, EachHeadingIsTheInputItNames) {
    const std::vector<Record> rows = table("german_headings.csv");
    ASSERT_GT(rows.size(), 40u);
    for (const Record& r : rows) {
        const char* input = brixo95::input_of_heading(r.at("heading"));
        EXPECT_EQ(input ? input : "", r.at("input")) << r.at("heading");
    }
}

// German output read back in is never taken for inputs: no result's heading, in either
// language, names an input or means one in another form.
TEST(GermanHeadings, NoResultHeadingNamesAnInput) {
    std::vector<std::string> headings = records::result_columns(true, true, records::Headings::code, true);
    for (const std::string& h : records::result_columns(true, true, records::Headings::german, true)) headings.push_back(h);
    EXPECT_GT(headings.size(), 20u);
    for (const std::string& h : headings) {
        EXPECT_EQ(brixo95::input_of_heading(h), nullptr) << h;
        EXPECT_FALSE(brixo95::other_form_refusal(h)) << h;
    }
}

}  // namespace

namespace {

const std::filesystem::path kStaff = std::filesystem::path(__FILE__).parent_path() / "data" / "personal_deutsch.csv";

// A staff list as German Excel exports it (Windows-1252, semicolons, CR LF, 4.000,00, natural
// German headings, an empty formatted row) gives the figures of the same cases in code names.
TEST_F(CalcFaces, AGermanExcelStaffListGivesTheFiguresOfTheCodeNames) {
    const CliRun german = run_cli({"calc", "--stamm", stamm, "--excel", kStaff.string()});
    ASSERT_EQ(german.status, 0) << german.err;
    EXPECT_NE(german.err.find("brixo95: 1 empty row passed over\n"), std::string::npos) << german.err;
    const CliRun plain = calc(
        "Name,tax_class,child_allowances,church_taxable,fund_choice,tax_free_allowance,pension_payments,gross_wage,"
        "deduction_or_addition\n"
        "Jürgen Müller,1,0,1,1,0,0,4000,0\n"
        "Renate Groß,3,1.5,0,2,250,0,5230.50,-100\n"
        "Ömer Sahin,4,0.5,1,3,0,0,2499.99,0\n"
        "Zoë Bäcker,6,0,0,1,0,1200,1200,50\n"
        "Käthe Weiß,2,1,1,1,0,0,12345.67,0\n");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<Record> de = csv_records(german.out, {';', false, records::Encoding::cp1252}), code = csv_records(plain.out);
    ASSERT_EQ(de.size(), code.size());
    const std::vector<std::string> headings = records::result_columns(false, false, records::Headings::german),
                                   names = records::result_columns(false, false);
    for (std::size_t k = 0; k < code.size(); ++k) {
        EXPECT_EQ(de[k].at("Name"), code[k].at("Name"));
        for (std::size_t c = 0; c + 1 < names.size(); ++c) {
            std::string amount = de[k].at(headings[c]);
            std::replace(amount.begin(), amount.end(), ',', '.');
            EXPECT_EQ(amount, code[k].at(names[c])) << code[k].at("Name") << " " << headings[c];
        }
        EXPECT_EQ(de[k].at("Fehler"), "");
    }
    EXPECT_EQ(de[0].at("Nettolohn"), "2364,63");
    // Church tax 0 ("nein") charges none; 1.5 allowances lower the tax.
    EXPECT_EQ(de[1].at("Kirchensteuer (Betrag)"), "0,00");
}

// The sheets of that list carry each person's name as heading; „“ and – become " and -.
TEST_F(CalcFaces, SheetsOfTheStaffListAreHeadedWithTheName) {
    const std::string prn = (dir / "slips.prn").string();
    const CliRun r = run_cli({"sheets", "--stamm", stamm, "--excel", kStaff.string(), "--prn", prn});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = read_file(prn);
    // Code page 437, a blank as the field keeps it (255).
    EXPECT_NE(bytes.find("J\x81rgen\xFFM\x81ller"), std::string::npos);
    EXPECT_NE(bytes.find("K\x84the\xFFWei\xE1"), std::string::npos);
    EXPECT_NE(brixo95::input_of_heading("Name"), brixo95::input_of_heading("Steuerklasse"));
    std::string csv = "heading;tax_class;gross_wage\r\n\x84Lohn\x93 \x96 M\xE4rz;1;4000\r\n";
    write_file(dir / "q.csv", csv);
    const CliRun quoted = run_cli({"sheets", "--stamm", stamm, "--excel", (dir / "q.csv").string(), "--prn", prn});
    ASSERT_EQ(quoted.status, 0) << quoted.err;
    EXPECT_NE(read_file(prn).find("\"Lohn\"\xFF-\xFFM\x84rz"), std::string::npos);
}

}  // namespace

namespace {

// table and income-tax in German Excel's dialect: the same figures as plain, with ;, the
// decimal comma, CR LF and German headings; their arguments German numbers.
TEST_F(CalcFaces, TablesAndIncomeTaxInTheGermanDialect) {
    const CliRun plain = run_cli({"table", "1", "4000", "4010", "--stamm", stamm});
    const CliRun excel = run_cli({"table", "1", "4.000", "4.010,00", "--stamm", stamm, "--excel"});
    ASSERT_EQ(excel.status, 0) << excel.err;
    std::string expected = plain.out;
    for (char& c : expected) c = c == ',' ? ';' : c == '.' ? ',' : c;
    std::string lines;
    for (char c : expected.substr(expected.find('\n'))) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(excel.out, "von;bis;StKl I/0;StKl III/0;StKl V/0;StKl VI/0;StKl I/0,5" +
                             excel.out.substr(excel.out.find(";StKl I/1;"), excel.out.find("\r\n") - excel.out.find(";StKl I/1;")) +
                             lines.substr(0));
    EXPECT_NE(excel.out.find(";StKl IV/3\r\n"), std::string::npos);
    EXPECT_EQ(run_cli({"table", "9", "5616", "5670", "--decimal-comma"}).out, "from;to;tax\n5616;5669;0\n5670;5723;10\n");

    const CliRun tax = run_cli({"income-tax", "--excel", "80.000", "4.5"});
    EXPECT_EQ(tax.status, 1);
    EXPECT_EQ(tax.out,
              "Einkommen;Einkommensteuer;Solidarit\xE4tszuschlag;Steuersatz;Fehler\r\n80000,00;21977,00;1648,27;29,53;\r\n"
              "4.5;;;;\"Einkommen: \"\"4.5\"\" ist keine Zahl in deutscher Schreibweise: 4,5 schreiben; das Komma trennt "
              "die Dezimalstellen, Punkte nur Dreiergruppen (1.234,56)\"\r\n");
}

}  // namespace

namespace {

// A German list may name the fund as the settings do (Krankenkasse "DAK" is fund 4); plain
// CSV refuses the name as it always did.
TEST_F(CalcFaces, AFundByItsNameInAGermanList) {
    const CliRun named = calc("Steuerklasse;Krankenkasse;Bruttolohn\n1; dak ;4.000,00\n1;4;4.000,00\n1;XYZ;4000\n",
                              {"--decimal-comma"});
    EXPECT_EQ(named.status, 1) << named.err;
    const std::vector<Record> rows = csv_records(named.out, {';', false, records::Encoding::utf8});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("health_contribution"), rows[1].at("health_contribution"));
    EXPECT_EQ(rows[0].at("error"), "");
    EXPECT_NE(rows[2].at("error"), "");
    EXPECT_NE(calc("tax_class,fund_choice,gross_wage\n1,DAK,4000\n").out.find("is not a number"), std::string::npos);
}

}  // namespace
