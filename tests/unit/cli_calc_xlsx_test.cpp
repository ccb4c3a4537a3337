// brixo95 calc --format xlsx: the workbook read back with openpyxl holds what the CSV
// holds, amounts as numbers, inputs as the texts they came as.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "records/records.h"
#include "cli/commands.h"
#include "records/xlsx_writer.h"
#include "cli_support.h"

namespace {

using CalcXlsx = CliFixture;

// openpyxl's view of a workbook: the frozen cell, each column's width, then each row's
// cells, tab-separated: a number as "n:" with two decimals and its format, a text as "s:".
const char* const kReadBack = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.freeze_panes)
print(' '.join('%s=%d' % (k, v.width) for k, v in sorted(ws.column_dimensions.items())))
for row in ws.iter_rows():
    cells = []
    for c in row:
        if c.value is None: cells.append('')
        elif isinstance(c.value, str): cells.append('s:' + c.value)
        else: cells.append('n:%.2f:%s' % (c.value, c.number_format))
    print('\t'.join(cells))
)";

// What a Python script next to the workbook prints about it.
std::string python_output(const std::filesystem::path& xlsx, const char* code, const std::string& args = "") {
    const std::filesystem::path script = xlsx.parent_path() / "read_back.py";
    write_file(script, code);
    // Debian's python, where python3-openpyxl is.
    const std::string command = "/usr/bin/python3 " + script.string() + " " + xlsx.string() + args;
    std::FILE* p = ::popen(command.c_str(), "r");
    std::string text;
    char buf[4096];
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    EXPECT_EQ(p ? ::pclose(p) : -1, 0) << command;
    return text;
}

std::vector<std::string> read_back(const std::filesystem::path& xlsx) {
    const std::string text = python_output(xlsx, kReadBack);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The number of cells is the number of tabs plus one: out starts with one empty cell and each tab
// opens another. Empty cells at the end of a row therefore still count, which the comparison with
// the header's length relies on.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

TEST_F(CalcXlsx, TheWorkbookHoldsTheCsvsRowsWithAmountsAsNumbers) {
    const std::string input =
        "emp,tax_class,direction,gross_wage,note\n"
        "  007  ,1,0,4000,Jürgen Müller with a long name\n"
        "0815,3,1,\"2500,50\",\n"
        "0816,9,0,4000,x\n";
    // The same input goes through both formats, and the CSV run is the reference for the cells and
    // the messages.
    const CliRun csv = calc(input, {"--euro"});
    const auto xlsx = dir / "out.xlsx";
    const CliRun book = calc(input, {"--euro", "--format", "xlsx", "-o", xlsx.string()});
    EXPECT_EQ(book.status, 1);
    EXPECT_EQ(book.out, "");
    EXPECT_EQ(book.err, csv.err);

    const std::vector<std::string> lines = read_back(xlsx);
    ASSERT_EQ(lines.size(), 2u + 4u);
    EXPECT_EQ(lines[0], "A2");  // the header row frozen
    const std::vector<Record> rows = csv_records(csv.out);
    const std::vector<std::string> names = split_tabs(lines[2]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string> cells = split_tabs(lines[3 + r]);
        ASSERT_EQ(cells.size(), names.size()) << r;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Header cells are texts, so the "s:" of the script is cut off to get the column's
            // name in the CSV.
            const std::string name = names[k].substr(2);
            const std::string& want = rows[r].at(name);
            // The first five columns are the input's own and stay texts: the wage typed as 2500,50
            // is expected as "s:2500,50". The results after them are numbers, except for the error
            // text.
            const bool number = k >= 5 && name != "error";
            // The CSV's amounts already have two decimals, so 2364.63 is expected as
            // "n:2364.63:0.00". The trials are a whole number in the General format, to which the
            // script's %.2f adds the ".00".
            const std::string shown = name == "trials" ? "n:" + want + ".00:General" : "n:" + want + ":0.00";
            EXPECT_EQ(cells[k], want.empty() ? "" : (number ? shown : "s:" + want)) << r << name;
        }
    }
    EXPECT_EQ(split_tabs(lines[3])[0], "s:  007  ");

    // Each column as wide as its longest text, and a little.
    EXPECT_NE(lines[1].find("A=8 "), std::string::npos) << lines[1];  // "  007  " and "emp": 7
    // The width counts characters, not bytes: each ü takes two bytes in UTF-8, so counting bytes
    // would give 32 for this note.
    EXPECT_NE(lines[1].find("E=31 "), std::string::npos) << lines[1];  // the note: 30 characters
}

// A number cell holds the amount the CSV shows, as the nearest double of that decimal
// (Python's repr gives it back as the shortest decimal, a whole one as an int): 2364.63, not the net's unrounded
// 2364.6299999994 nor a float's 2364.6298828125. The trial count is a whole number.
TEST_F(CalcXlsx, NumberCellsAreTheShownAmountsAsExactDecimals) {
    const auto xlsx = dir / "exact.xlsx";
    const CliRun r = calc("direction,tax_class,gross_wage\n0,1,4000\n1,1,1502.45\n",
                          {"--euro", "--format", "xlsx", "-o", xlsx.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = python_output(xlsx,
                                       "import sys, openpyxl\n"
                                       "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(min_row=2):\n"
                                       "    print(' '.join(repr(c.value) for c in row))\n");
    // direction tax_class gross_wage (texts), then each amount and its euro; found gross, euro, trials.
    EXPECT_EQ(text,
              "'0' '1' '4000' 720.5 368.39 54.03 27.63 64.84 33.15 268 137.03 372 190.2 130 66.47 20 "
              "10.23 6 3.07 2364.63 1209.02 2364.63 1209.02 None None None None\n"
              "'1' '1' '1502.45' 249.33 127.48 18.69 9.56 22.43 11.47 149.97 76.68 208.16 106.43 72.75 37.2 11.19 "
              "5.72 3.35 1.71 1502.45 768.19 1502.45 768.19 2238.32 1144.43 18 None\n");
}

TEST_F(CalcXlsx, StandardOutputGoesThroughATemporaryFile) {
    const CliRun r = calc("tax_class,gross_wage\n1,4000\n", {"--format", "xlsx", "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A workbook is a ZIP archive and starts with these two letters, so no message may come before
    // them on standard output.
    EXPECT_EQ(r.out.substr(0, 2), "PK");
    write_file(dir / "stdout.xlsx", r.out);
    const std::vector<std::string> lines = read_back(dir / "stdout.xlsx");
    ASSERT_EQ(lines.size(), 4u);
    // Two input columns come first, so cell 10 is the ninth result, the net wage.
    EXPECT_EQ(split_tabs(lines[3])[10], "n:2364.63:0.00");
}

TEST_F(CalcXlsx, NumbersAreWrittenWithAPointUnderAGermanLocale) {
    // libxlsxwriter prints numbers with the C library, which follows LC_NUMERIC. A row is
    // printed when the next one begins (constant memory), the last when the book closes.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const CliRun r =
        calc("tax_class,gross_wage\n1,4000\n1,4000\n", {"--format", "xlsx", "-o", (dir / "de.xlsx").string()});
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = read_back(dir / "de.xlsx");
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t row : {3, 4}) {
        EXPECT_EQ(split_tabs(lines[row])[10], "n:2364.63:0.00") << row;
        EXPECT_EQ(split_tabs(lines[row])[2], "n:720.50:0.00") << row;
    }
}

TEST_F(CalcXlsx, WhatASheetCannotHoldIsRefusedWithStatus2AndNoFile) {
    const auto xlsx = dir / "out.xlsx";
    std::string wide = "tax_class,gross_wage";
    for (int k = 0; k < 16384; ++k) wide += ",c" + std::to_string(k);
    const struct {
        std::string input;
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {wide + "\n", {"-o", xlsx.string()}, "more than the 16384 of an Excel sheet"},
        {"tax_class,gross_wage\n1,4000\n", {}, "--format xlsx needs -o FILE.xlsx"},
        {"tax_class,gross_wage\n1,4000\n", {"-o", (dir / "none" / "out.xlsx").string()}, "cannot be made"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options{"--format", "xlsx"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const CliRun r = calc(c.input, options);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(xlsx));
    }
    // Excel's last row, 1048576 with the header, is the last one written.
    std::vector<records::Cell> row{{records::Cell::figure, {}, 1}};
    records::XlsxBook book(xlsx, {"n"});
    for (std::size_t k = 1; k < 1048576; ++k) book.row(row);
    try {
        book.row(row);
        ADD_FAILURE() << "row 1048577 written";
    } catch (const records::Failure& e) {
        EXPECT_STREQ(e.what(), "the output has more than the 1048576 rows of an Excel sheet (the header included)");
    }
}

TEST_F(CalcXlsx, ASheetOfExcelsLastColumnIsWritten) {
    // 16373 input columns and the 11 of the results: the 16384 columns of a sheet.
    std::string header = "tax_class,gross_wage", row = "1,4000";
    for (int k = 2; k < 16373; ++k) {
        header += ",c" + std::to_string(k);
        row += ",";
    }
    const auto xlsx = dir / "wide.xlsx";
    const CliRun r = calc(header + "\n" + row + "\n", {"--format", "xlsx", "-o", xlsx.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(xlsx));
    const CliRun past = calc(header + ",one_more\n" + row + ",\n", {"--format", "xlsx", "-o", xlsx.string()});
    EXPECT_EQ(past.status, 2);
    EXPECT_NE(past.err.find("the output has 16385 columns, more than the 16384 of an Excel sheet"), std::string::npos)
        << past.err;
}

TEST_F(CalcXlsx, TextThatIsNotUtf8IsRefusedAndWhatXmlCannotHoldIsEscaped) {
    // The cell "name" of row 2, or with `header` the name of column 3. Refused: status 2, no
    // file; written: the workbook opens and the cell holds the text, Excel's _xHHHH_ read back.
    const struct {
        const char* what;
        std::string text;
        bool header;
        const char* refusal;  // empty: written, and read back as `shown` (Python's ascii())
        const char* shown;
    } cases[] = {
        {"Latin-1", "M\xFC" "ller", false, "row 2, column \"name\": the byte 0xFC is not UTF-8", ""},
        {"an encoded surrogate", "a\xED\xA0\x80", false, "row 2, column \"name\": the byte 0xED is not UTF-8", ""},
        {"an overlong form", "\xC0\xAE", false, "the byte 0xC0 is not UTF-8", ""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, "the byte 0xF4 is not UTF-8", ""},
        {"a character cut off", "\xE2\x82", false, "the byte 0xE2 is not UTF-8", ""},
        {"a name in Latin-1", "Stra\xDF" "e", true, "the header's column 3: the byte 0xDF is not UTF-8", ""},
        {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF", false, "", "'a\\ufffeb\\uffff'"},
        {"with the control characters", "\x1B]0;T\x07\xEF\xBF\xBF", false, "", "'\\x1b]0;T\\x07\\uffff'"},
        {"UTF-8 of every length", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD", false, "",
         "'\\xe4\\u20ac\\U0001f600\\ufffd'"},
    };
    const auto xlsx = dir / "out.xlsx";
    const char* const cell =
        "import re, sys, openpyxl\n"
        "v = openpyxl.load_workbook(sys.argv[1]).active['C2'].value\n"
        "print(ascii(re.sub('_x([0-9A-F]{4})_', lambda m: chr(int(m.group(1), 16)), v)))\n";
    for (const auto& c : cases) {
        std::filesystem::remove(xlsx);
        const std::string input = c.header ? "tax_class,gross_wage,\"" + c.text + "\"\n1,4000,x\n"
                                           : "tax_class,gross_wage,name\n1,4000,\"" + c.text + "\"\n";
        const CliRun r = calc(input, {"--format", "xlsx", "-o", xlsx.string()});
        if (*c.refusal) {
            EXPECT_EQ(r.status, 2) << c.what;
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << c.what << ": " << r.err;
            EXPECT_NE(r.err.find("--encoding cp1252"), std::string::npos) << c.what << ": " << r.err;
            EXPECT_FALSE(std::filesystem::exists(xlsx)) << c.what;
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(python_output(xlsx, cell, " 2>&1"), std::string(c.shown) + "\n") << c.what;
    }
}

}  // namespace
