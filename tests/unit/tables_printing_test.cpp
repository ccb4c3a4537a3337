/*
 * Runs the table printing screen from typed keys to the printed bytes and compares the printout
 * line by line. A test queues its keys, key polls and printer faults first, then enters the
 * screen, then reads LPT1.PRN back through the fixture. Expected printouts are put together in
 * printing order: control strings, heading, rows, page eject. Where the screen throws ResumeAt,
 * the test plays the caller and enters again at the entry named in it, since the closing steps run
 * only then. The case's inputs are set beforehand and must be the same afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/format.h"
#include "key_script.h"
#include "payroll/payroll.h"
#include "cp437/cp437.h"
#include "printer/printer_codes.h"
#include "screen/flow.h"
#include "shell/shell.h"
#include "table_screens/table_printing.h"
#include "test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Starts each test with the program started up, its colours chosen and printer type 1; tests for
// the laser printer switch to type 4 before they print.
struct TablePrinting : HeadlessFixture {
    TablePrinting() {
        shell::start_up(p);
        shell::choose_colours(p);
        use_printer(1);
    }

    // The type in the settings and the control strings are held apart, so both are set together;
    // with only one changed, they would belong to different printers.
    void use_printer(int type) {
        p.master.printer_type = type;
        SetPrinterCodes(p.printer_codes, type);
    }

    // Fills the three fields, answers "D" and prints; `more` follows (stop dialogue,
    // printer-error keys).
    ui::Entry print(int table, const std::string& from, const std::string& to, const std::string& more = "") {
        // All keys are queued before the screen runs, so what stands in more must fit the prompts
        // that come after the D, in their order.
        con.push(keys(std::to_string(table) + "{Enter}" + from + "{Enter}" + to + "{Enter}D" + more));
        return table_screens::run_table_printing(p, ui::Entry::TablePrinting);
    }

    // The printer's lines (CP437), without their CR LF.
    Lines printed() const {
        // A missing CR LF at the end is reported without stopping the test, and the lines are
        // still compared.
        const std::string bytes = read_file(dir / "LPT1.PRN");
        EXPECT_TRUE(ends_with_crlf(bytes)) << "printout does not end with CR LF";
        return crlf_lines(bytes);
    }

    // Called between two printouts of one test, so that printed() sees nothing but the later one.
    void forget_printout() { std::filesystem::remove(dir / "LPT1.PRN"); }

    std::string hint() const { return hint_text(p.screen); }
};

// The printer gets one byte for each box character where UTF-8 takes three, so expected text is
// converted before lengths, columns or bytes are compared.
Lines cp437_lines(std::initializer_list<const char*> utf8) {
    Lines out;
    for (const char* l : utf8) out.push_back(cp437::from_utf8(l));
    return out;
}

// Four lines, because the third is written as two adjacent literals that the compiler joins. Only
// its end, past the frame, names the table.
const Lines kMonthlyGeneralHeading = cp437_lines({
    "┌─────────┬────┬──────────╥────┬─────────────────────────────────────────────────────────────────┐",
    "│ bis DM  │ St.│  Lohn-   ║ St.│                   Zahl  der  Kinderfreibeträge                  │",
    "│  Monat  │ Kl.│  Steuer  ║ Kl.│   0,5    │    1     │   1,5    │     2    │   2,5    │    3     │   "
    "allgemeine Tabelle   Monat   '95",
    "└─────────┴────┴──────────╨────┴──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘",
});

// Line three of this heading names the table; the Splittingtabelle differs from it there.
const Lines kGrundtabelleHeading = cp437_lines({
    "┌────────────────────────────────┬───────────────────┐",
    "│   zu versteuerndes Einkommen   │ Einkommensteuer 95│",
    "│      von               bis     │ Grundtabelle      │",
    "└────────────────────────────────┴───────────────────┘",
});

// Control strings at the start: reset, condensed, pitch.
const Lines kEpsonStart = {"\x1b@", "\x1b\x0f", ""};
// The E stands in a literal of its own because it is a hex digit and would otherwise be read as
// part of the escape. The empty string still makes a line, so with either printer the heading of a
// wage tax table starts at index 3 and the first row at index 7.
const Lines kLaserjet4Start = {"\x1b" "E", "", "\x1b(s14H"};

// The five lines of a wage tax row for the bracket bound, each amount put at the column
// where the table has it, from the wage tax of each class and child allowance.
Lines wage_row(double bound, double table_kind, double period) {
    // The amounts come from the payroll calculation itself, so comparing with a wage_row proves
    // the placing and the choice of class and allowance, not the tax. The zeros at the end keep
    // the other inputs of a case out of the table.
    auto tax = [&](double tax_class, double children) {
        return format::amount(payroll::period_wage_tax(bound, tax_class, table_kind, period, 1, children, 0, 0, 0));
    };
    struct Line { double childless_class; const char* label; double children_class; const char* children_label; };
    const Line lines[4] = {{1, "I,IV", 1, "I"}, {3, "III", 2, "II"}, {5, "V", 3, "III"}, {6, "VI", 4, "IV"}};
    Lines out;
    for (const Line& l : lines) {
        std::string s(97, ' ');
        // last_column counts from 1 and is the column of the text's last character: "III" put at
        // 15 starts at index 12, which is column 13. A text longer than its last column would make
        // the position wrap below zero.
        auto put_right = [&](int last_column, const std::string& text) {
            s.replace(static_cast<std::size_t>(last_column) - text.size(), text.size(), text);
        };
        // The bound stands only on the first of the four lines.
        if (l.childless_class == 1) put_right(10, format::amount(bound));
        put_right(15, l.label);
        put_right(26, tax(l.childless_class, 0));
        put_right(31, l.children_label);
        // The six amounts end in columns 42, 53, 64, 75, 86 and 97, the last of which gives the
        // line its width.
        for (int i = 0; i < 6; ++i) put_right(42 + 11 * i, tax(l.children_class, 0.5 * (i + 1)));
        out.push_back(s);
    }
    // The blank line belongs to the row, so every row takes five lines when pages and totals are
    // counted.
    out.push_back("");
    return out;
}

void append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// ---- Wage tax tables ----------------------------------------------------------------

TEST_F(TablePrinting, MonthlyGeneralTableFrom4000To4100) {
    EXPECT_EQ(print(1, "4000", "4100"), ui::Entry::MainMenuEntry);

    // 4000.65 is the first bound at or above 4000; bounds run in steps of 4.5 up to the
    // first one at or above 4100, that is 24 rows, twelve to an Epson page.
    Lines want = kEpsonStart;
    append(want, kMonthlyGeneralHeading);
    // Row 23 is 4000.65 + 22 * 4.5 = 4099.65, still below 4100, so row 24 at 4104.15 is the last.
    // A full page is 4 heading lines, 12 * 5 row lines and 8 blank ones, 72 in all.
    for (int n = 0; n < 24; ++n) {
        if (n == 12) {
            append(want, Lines(8, ""));
            append(want, kMonthlyGeneralHeading);
        }
        append(want, wage_row(4000.65 + 4.5 * n, 1, 1));
    }
    want.push_back("");  // the (empty) page eject of a dot-matrix printer
    const Lines got = printed();
    // The sizes must agree before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;

    // The first row, checked against the 1995 figures of 4000 DM (the same yearly step):
    // column, width, text.
    const std::string* row = &got[7];
    struct Cell { int line, column, width; const char* text; };
    // Fixed figures, unlike those of wage_row, so a change in the tax calculation shows here even
    // though the comparison above would follow it.
    const Cell cells[] = {
        {0, 1, 10, "   4000.65"}, {0, 11, 6, " I,IV "}, {0, 17, 10, "    720.50"}, {0, 27, 6, "    I "},
        {0, 33, 10, "    671.00"}, {0, 43, 1, " "},      {0, 44, 10, "    622.50"}, {1, 13, 4, "III "},
        {1, 17, 10, "    436.16"}, {1, 28, 4, "  II"},   {1, 44, 10, "    495.25"}, {2, 17, 10, "   1168.16"},
        {3, 14, 2, "VI"},          {3, 17, 10, "   1243.16"}, {3, 30, 2, "IV"},   {3, 44, 10, "    671.00"},
    };
    // The columns in the cells count from 1, substr from 0.
    for (const Cell& c : cells)
        EXPECT_EQ(row[c.line].substr(static_cast<std::size_t>(c.column - 1), static_cast<std::size_t>(c.width)), c.text)
            << "line " << c.line + 1 << " column " << c.column;
    for (int l = 0; l < 4; ++l) EXPECT_EQ(row[l].size(), 97u);
    // Counted from the end: the page eject is the last line and the row's five lines come before
    // it, so its first line is the sixth from the end.
    EXPECT_EQ(got[got.size() - 6].substr(0, 10), "   4104.15");
}

TEST_F(TablePrinting, FirstBracketAndSingleRows) {
    struct Case { int table; const char* from; const char* to; const char* first_bound; const char* tax_class_i; };
    // Bounds of the monthly table are 0.15 + 4.5 * k, and a row belongs to the first bound not
    // below the from value. 4.65 is a bound itself and is taken; 4.66 moves on to 9.15; 4000 gives
    // k = 889 and 4000.65. A to value below the from value still prints that one row.
    const Case cases[] = {
        {1, "4.65", "0", "      4.65", "      0.00"},
        {1, "4.66", "0", "      9.15", "      0.00"},
        {1, "0", "0", "      0.15", "      0.00"},
        {1, "4000", "100", "   4000.65", "    720.50"},  // to below from: one row
        {2, "0", "0", "      0.14", "      0.00"},
        {2, "150", "0", "    150.14", "     29.09"},
        {3, "1000", "0", "   1000.67", "    188.16"},
        {4, "48000", "0", "  48007.99", "   8646.00"},
        {5, "4000", "0", "   4000.65", "    767.08"},
    };
    for (const Case& c : cases) {
        forget_printout();
        EXPECT_EQ(print(c.table, c.from, c.to), ui::Entry::MainMenuEntry);
        const Lines got = printed();
        // Three control strings, four heading lines, the five lines of one row and the page eject.
        ASSERT_EQ(got.size(), 3u + 4u + 5u + 1u) << c.table << " from " << c.from;
        EXPECT_EQ(got[7].substr(0, 10), c.first_bound) << c.table << " from " << c.from;
        EXPECT_EQ(got[7].substr(16, 10), c.tax_class_i) << c.table << " from " << c.from;
    }
}

TEST_F(TablePrinting, SpecialAndPeriodTablesNameThemselvesInTheHeading) {
    print(7, "0", "0");
    // Index 5 is the third heading line, after three control strings and two lines of the heading.
    EXPECT_EQ(printed()[5], cp437::from_utf8(
                                "│  Woche  │ Kl.│  Steuer  ║ Kl.│   0,5    │    1     │   1,5    │     2    │   2,5    │"
                                "    3     │   besondere Tabelle   Woche   '95"));
}

TEST_F(TablePrinting, LaserJet4LEjectsAPageAfterElevenRows) {
    use_printer(4);
    // (54.15 - 4.65) / 4.5 = 11 steps, so 12 rows: one more than a page takes, which forces a
    // break.
    print(1, "4.65", "54.15");  // 12 rows
    Lines want = kLaserjet4Start;
    append(want, kMonthlyGeneralHeading);
    for (int n = 0; n < 12; ++n) {
        if (n == 11) {
            // The form feed is a line of its own and takes the place of the blank lines that end a
            // dot-matrix page.
            want.push_back("\x0c");
            append(want, kMonthlyGeneralHeading);
        }
        append(want, wage_row(4.65 + 4.5 * n, 1, 1));
    }
    // The second page is ejected too, though it holds a single row.
    want.push_back("\x0c");
    EXPECT_EQ(printed(), want);
}

TEST_F(TablePrinting, CaseInputsComeBackAndPensionInputsStayOutOfTheTable) {
    payroll::PayrollCase& c = p.pcase;
    c.pay_period_table = 3, c.period_count = 5, c.table_kind = 2, c.child_allowances = 1.5;
    c.tax_class = 4, c.tax_free_allowance = 100, c.taxable_wage = 3000;
    c.age_relief = 1, c.pension_payments = 1000, c.gross_wage = 3100;
    // A copy, since c refers to the live case that printing changes while it works.
    const payroll::PayrollCase before = c;

    EXPECT_EQ(print(1, "4000", "0"), ui::Entry::MainMenuEntry);
    // The tax is the one of a case without age relief or pension payments; had the values set
    // above reached the calculation, it could differ from 720.50.
    EXPECT_EQ(printed()[7].substr(0, 26), "   4000.65 I,IV     720.50");

    EXPECT_EQ(c.pay_period_table, before.pay_period_table);
    EXPECT_EQ(c.period_count, before.period_count);
    EXPECT_EQ(c.table_kind, before.table_kind);
    EXPECT_EQ(c.child_allowances, before.child_allowances);
    EXPECT_EQ(c.tax_class, before.tax_class);
    EXPECT_EQ(c.tax_free_allowance, before.tax_free_allowance);
    EXPECT_EQ(c.taxable_wage, before.taxable_wage);
    EXPECT_EQ(c.age_relief, before.age_relief);
    EXPECT_EQ(c.pension_payments, before.pension_payments);
    EXPECT_EQ(c.gross_wage, before.gross_wage);
    EXPECT_TRUE(c.wage_tax_only);  // cleared by the main menu entry
    // The rows are 97 columns wide, yet the printer has to be back at 80 for whatever prints next.
    EXPECT_EQ(p.printer.width(), 80);
}

// ---- Income tax tables --------------------------------------------------------------

std::string income_row(const char* from, const char* to, const char* tax) {
    // The text must not be longer than its width: the difference is unsigned and would wrap to a
    // huge count of blanks.
    auto right = [](const char* s, std::size_t width) { return std::string(width - std::strlen(s), ' ') + s; };
    return right(from, 13) + std::string(7, ' ') + right(to, 13) + std::string(5, ' ') + right(tax, 12);
}

TEST_F(TablePrinting, GrundtabelleFrom5616To6000EndsWithTheRowAtOrAboveTo) {
    // Rows are 54 DM apart. The one from 5994 already contains 6000 but starts below it, so one
    // more row follows, from 6048: (6048 - 5616) / 54 + 1 = 9 rows.
    print(9, "5616", "6000");
    Lines want = kEpsonStart;
    append(want, {"\x1b@", ""});  // reset and pitch again before the heading
    append(want, kGrundtabelleHeading);
    append(want, {
                     income_row("5616", "5669", "0"),
                     income_row("5670", "5723", "10"),
                     income_row("5724", "5777", "20"),
                     income_row("5778", "5831", "30"),
                     income_row("5832", "5885", "41"),
                     income_row("5886", "5939", "51"),
                     income_row("5940", "5993", "61"),
                     income_row("5994", "6047", "71"),
                     income_row("6048", "6101", "82"),
                 });
    want.push_back("");
    EXPECT_EQ(printed(), want);
}

TEST_F(TablePrinting, IncomeTaxTablesStartingPoints) {
    struct Case { int table; const char* from; const char* to; Lines rows; };
    // A from value inside a row starts with that row: 6000 with 5994, and 20000 in the
    // Splittingtabelle, whose rows are 108 wide, with 19980. A from value of 0 is raised to the
    // first row of the table, 5616 or 11232.
    const Case cases[] = {
        {9, "6000", "6000", {income_row("5994", "6047", "71")}},
        {9, "0", "0", {income_row("5616", "5669", "0")}},
        {10, "0", "11340", {income_row("11232", "11339", "0"), income_row("11340", "11447", "20")}},
        {10, "20000", "0", {income_row("19980", "20087", "1672")}},
    };
    for (const Case& c : cases) {
        forget_printout();
        print(c.table, c.from, c.to);
        const Lines got = printed();
        // Two lines more than a wage tax table has before its heading, for the repeated reset and
        // pitch; the rows start at index 9.
        ASSERT_EQ(got.size(), 3u + 2u + 4u + c.rows.size() + 1u) << c.table << " from " << c.from;
        EXPECT_EQ(Lines(got.begin() + 9, got.end() - 1), c.rows) << c.table << " from " << c.from;
    }
    // The last case printed was table 10, and its printout is still there. Index 7 is the third
    // heading line.
    EXPECT_EQ(printed()[7], cp437::from_utf8("│      von               bis     │ Splittingtabelle  │"));
}

TEST_F(TablePrinting, IncomeTaxPagesHold59Rows) {
    use_printer(4);
    // (8802 - 5616) / 54 + 1 = 60 rows, one more than the page holds.
    print(9, "5616", "8802");  // 60 rows
    const Lines got = printed();
    ASSERT_EQ(got.size(), 5u + 4u + 59u + 10u + 4u + 1u + 1u);
    EXPECT_EQ(got[9 + 58], income_row("8748", "8801", "595"));
    // Between pages this table sends ten blank lines even to the laser printer; the form feed
    // comes only at the very end.
    EXPECT_EQ(Lines(got.begin() + 68, got.begin() + 78), Lines(10, ""));
    EXPECT_EQ(Lines(got.begin() + 78, got.begin() + 82), kGrundtabelleHeading);
    EXPECT_EQ(got[82], income_row("8802", "8855", "606"));
    EXPECT_EQ(got[83], "\x0c");
}

// ---- F3 and printer errors ----------------------------------------------------------

TEST_F(TablePrinting, F3ThenAStopsBetweenRowsWithThePageEject) {
    use_printer(4);
    p.pcase.tax_class = 2;
    // The first poll finds no key, so the first block, a single row, is printed; the second finds
    // F3 before the next block.
    con.push_poll(std::nullopt);
    con.push_poll(key::F3);
    // The x is no answer to the stop dialogue and is passed over; A then ends the printout.
    EXPECT_EQ(print(1, "4000", "4100", "xA"), ui::Entry::MainMenuEntry);
    Lines want = kLaserjet4Start;
    append(want, kMonthlyGeneralHeading);
    append(want, wage_row(4000.65, 1, 1));
    want.push_back("\x0c");
    EXPECT_EQ(printed(), want);
    EXPECT_EQ(hint(), "             <A> ==>  Abbruch             <W> ==>  Weiter                   ");
    EXPECT_EQ(p.pcase.tax_class, 2);
    // Both keys were taken, the ignored one as well.
    EXPECT_EQ(con.keys_left(), 0u);
}

TEST_F(TablePrinting, F3ThenWContinuesWhereItStopped) {
    // An undisturbed printout serves as the measure for the interrupted one.
    print(1, "4000", "4100");
    const std::string whole = read_file(dir / "LPT1.PRN");
    forget_printout();
    // The printout above has polled already, so only the difference belongs to the second one.
    const int polls_before = con.polls();

    con.push_poll(std::nullopt);
    con.push_poll(std::nullopt);
    // The third poll comes after blocks of 1 and 2 rows, so printing stops after three rows and
    // has to go on with the fourth.
    con.push_poll(key::F3);
    con.push_poll('x');  // other keys while printing do nothing
    EXPECT_EQ(print(1, "4000", "4100", "W"), ui::Entry::MainMenuEntry);
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), whole);
    EXPECT_EQ(hint(), "                            F3 ==> S T O P                                  ");
    EXPECT_FALSE(p.screen.video().cursor_visible);
    // Once before each block of rows: the first of one row, then 2, 4, 8 and the last 9.
    EXPECT_EQ(con.polls() - polls_before, 5);
}

TEST_F(TablePrinting, PrinterFaultThenWRepeatsExactlyTheFailedLine) {
    print(1, "4000", "4100");
    const std::string whole = read_file(dir / "LPT1.PRN");
    forget_printout();

    // The second number counts the lines sent from here on, starting at 1: three control strings,
    // four heading lines and three lines of the row make 10.
    p.printer.inject_fault(27, 10);  // the third line of the first row
    EXPECT_EQ(print(1, "4000", "4100", "{Enter}W"), ui::Entry::MainMenuEntry);
    // Equal bytes mean that the failed line was neither lost nor printed twice, and that the count
    // of rows on the page did not shift.
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), whole);
    EXPECT_EQ(con.beeps(), 1);
}

TEST_F(TablePrinting, PrinterFaultThenAEndsWithThePageEjectAndTheInputsBack) {
    use_printer(4);
    p.pcase.tax_class = 5;
    p.pcase.taxable_wage = 1234;
    p.printer.inject_fault(57, 10);
    try {
        print(1, "4000", "4100", "{Enter}A");
        FAIL() << "A resumes at the end of table printing";
    } catch (const ui::ResumeAt& r) {
        ASSERT_EQ(r.entry, ui::Entry::TablePrintEnd);
    }
    EXPECT_EQ(hint(), "             <A> ==>  Abbruch             <W> ==>  Weiter                   ");
    // Entering at TablePrintEnd sends the page eject and leaves the inputs and the printer's width
    // as they were before printing.
    EXPECT_EQ(table_screens::run_table_printing(p, ui::Entry::TablePrintEnd), ui::Entry::MainMenuEntry);
    Lines want = kLaserjet4Start;
    append(want, kMonthlyGeneralHeading);
    const Lines row = wage_row(4000.65, 1, 1);
    append(want, {row[0], row[1]});
    want.push_back("\x0c");
    EXPECT_EQ(printed(), want);
    EXPECT_EQ(p.pcase.tax_class, 5);
    EXPECT_EQ(p.pcase.taxable_wage, 1234);
    EXPECT_EQ(p.printer.width(), 80);
}

TEST_F(TablePrinting, TimeOutEndsThePrintout) {
    p.printer.inject_fault(24, 8);
    try {
        print(9, "5616", "6000", "{Enter}");
        FAIL() << "a time-out resumes at the end of table printing";
    } catch (const ui::ResumeAt& r) {
        ASSERT_EQ(r.entry, ui::Entry::TablePrintEnd);
    }
    EXPECT_EQ(table_screens::run_table_printing(p, ui::Entry::TablePrintEnd), ui::Entry::MainMenuEntry);
    EXPECT_EQ(printed().size(), 7u + 1u);  // up to the failed line, then the page eject
}

TEST_F(TablePrinting, AFaultWhileTheLastPageIsEjectedSkipsTheEject) {
    use_printer(4);
    p.pcase.tax_class = 6;
    p.printer.inject_fault(27, 13);  // 3 control strings, 4 heading lines, one row, the eject
    try {
        print(1, "4000", "0", "{Enter}");
        FAIL() << "resumes after the page eject";
    } catch (const ui::ResumeAt& r) {
        // The entry lies behind the eject. Resuming at TablePrintEnd would send the eject once
        // more to a printer that has just failed on it.
        ASSERT_EQ(r.entry, ui::Entry::TablePrintAfterEject);
    }
    EXPECT_EQ(table_screens::run_table_printing(p, ui::Entry::TablePrintAfterEject), ui::Entry::MainMenuEntry);
    // Three control strings, four heading lines and five lines of the row; the empty last line is
    // the row's own blank line, not an eject.
    EXPECT_EQ(printed().size(), 12u);
    EXPECT_EQ(printed().back(), "");
    EXPECT_EQ(p.pcase.tax_class, 6);
}

// ---- The dialogue -------------------------------------------------------------------

TEST_F(TablePrinting, ScreenListsTheTenTables) {
    con.push(keys("{Esc}"));
    // Esc in a field leaves by throwing, and the screen keeps its contents, so they can be read
    // afterwards.
    EXPECT_THROW(table_screens::run_table_printing(p, ui::Entry::TablePrinting), ui::ResumeAt);
    EXPECT_EQ(p.screen.row_text(2, 19, 43), "T A B E L L E N  '95       D R U C K E N   ");
    EXPECT_EQ(p.screen.colour_at(2, 19), p.colours.TitleColour);
    // The first and last entry of each group: general wage tax in rows 5 and 8, special wage tax
    // in 10 and 13, income tax in 15 and 16.
    const std::pair<int, const char*> menu[] = {
        {5, "<1>............ allgemeine Monatslohnsteuertabelle"},
        {8, "<4>............ allgemeine Jahreslohnsteuertabelle"},
        {10, "<5>............ besondere  Monatslohnsteuertabelle"},
        {13, "<8>............ besondere  Jahreslohnsteuertabelle"},
        {15, "<9>............ Einkommensteuer Grundtabelle"},
        {16, "<10>........... Einkommensteuer Splittingtabelle"},
    };
    for (auto [row, text] : menu) EXPECT_EQ(p.screen.row_text(row, 13, static_cast<int>(std::string(text).size())), text);
    EXPECT_EQ(p.screen.colour_at(16, 13), p.colours.TextColour);
    EXPECT_EQ(p.screen.row_text(19, 4, 73),
              "Tabelle <  >              von DM  <           >     bis DM  <           >");
    EXPECT_EQ(hint().substr(0, 21), " ESC  ==>  Hauptmenü");
}

TEST_F(TablePrinting, FieldsCheckTheirValuesAndWalkBack) {
    // Table 0 and 11 refused; 10.7 counts as 10. From above 9,000,000 refused. Up from
    // the to field walks back to the from field, from there to the table field.
    con.push(keys("{Enter}11{Enter}10.7{Enter}9000001{Enter}9000000{Enter}{Up}{Up}{Up}{Enter}{Enter}5{Enter}"));
    // The keys run out at the question whether to print, which ends the script there with nothing
    // printed.
    EXPECT_THROW(table_screens::run_table_printing(p, ui::Entry::TablePrinting), KeyScriptEnded);
    // One beep each for the untouched table 0, for 11 and for 9000001; the limit of 9000000 itself
    // is taken.
    EXPECT_EQ(con.beeps(), 3);
    EXPECT_EQ(p.print_table, 10);
    EXPECT_EQ(p.print_from, 9000000);
    // After the Ups, two Enters pass the table and the from field unchanged, so the 5 lands in the
    // to field.
    EXPECT_EQ(p.print_to, 5);
    EXPECT_EQ(p.screen.row_text(19, 4, 73),
              "Tabelle <10>              von DM  < 9000000.00>     bis DM  <       5.00>");
    EXPECT_EQ(hint(), "ESC ==> Hauptmenü               <D> Drucken             <K> ==> Korrektur   ");
    EXPECT_EQ(p.screen.cursor_row(), 21);
    EXPECT_EQ(p.screen.cursor_col(), 78);
}

// A refused amount is not kept: an untouched Enter after it takes the value before.
TEST_F(TablePrinting, ARefusedValueLeavesTheOneBefore) {
    con.push(keys("10{Enter}9000001{Enter}{Enter}5{Enter}"));
    EXPECT_THROW(table_screens::run_table_printing(p, ui::Entry::TablePrinting), KeyScriptEnded);
    EXPECT_EQ(con.beeps(), 1);
    // No from value had been taken before, so the Enter after the refusal keeps the initial 0.
    EXPECT_EQ(p.print_from, 0);
    EXPECT_EQ(p.print_to, 5);
    EXPECT_EQ(p.screen.row_text(19, 4, 73),
              "Tabelle <10>              von DM  <       0.00>     bis DM  <       5.00>");
    EXPECT_EQ(hint(), "ESC ==> Hauptmenü               <D> Drucken             <K> ==> Korrektur   ");
}

// A from value that rounds past the field shows as stars inside its brackets; the value
// typed over it is shown whole.
TEST_F(TablePrinting, ARangeTooWideForItsFieldShowsAsStars) {
    // Rounded to two places the value is -1000000.00, eleven characters for a field of ten. Only
    // an upper limit refuses a from value here, so the negative one is taken.
    con.push(keys("5{Enter}-999999.999{Enter}"));
    EXPECT_THROW(table_screens::run_table_printing(p, ui::Entry::TablePrinting), KeyScriptEnded);
    // What is stored is the value as typed, neither rounded nor touched by the stars.
    EXPECT_EQ(p.print_from, -999999.999);
    EXPECT_EQ(p.screen.row_text(19, 4, 73),
              "Tabelle < 5>              von DM  < **********>     bis DM  <           >");
    // The amount is entered again and the cursor moves on to the to field; Up then returns to the
    // from field, where 7 replaces it.
    con.push(keys("5{Enter}-999999.999{Enter}{Up}7{Enter}"));
    EXPECT_THROW(table_screens::run_table_printing(p, ui::Entry::TablePrinting), KeyScriptEnded);
    EXPECT_EQ(p.screen.row_text(19, 4, 73),
              "Tabelle < 5>              von DM  <       7.00>     bis DM  <           >");
}

TEST_F(TablePrinting, KeyDialogueCorrectsOnEnterOrKAndLeavesOnEsc) {
    // At the question q does nothing; Enter and k, in either case of the letter, go back to the to
    // field, which takes 7 and then 8. Esc ends the dialogue.
    con.push(keys("9{Enter}0{Enter}0{Enter}q{Enter}7{Enter}k8{Enter}{Esc}"));
    // Esc at the question returns the main menu entry, whereas Esc in a field throws ResumeAt.
    EXPECT_EQ(table_screens::run_table_printing(p, ui::Entry::TablePrinting), ui::Entry::MainMenuEntry);
    EXPECT_EQ(p.print_to, 8);
    EXPECT_FALSE(std::filesystem::exists(dir / "LPT1.PRN"));
}

TEST_F(TablePrinting, FieldsStartBlankAndUntouchedEnterKeepsTheLastValues) {
    // This printout leaves table 9 and the range from 6000 to 6000 behind as the values to be
    // kept.
    print(9, "6000", "6000");
    forget_printout();
    con.push(keys("{Esc}"));
    EXPECT_THROW(table_screens::run_table_printing(p, ui::Entry::TablePrinting), ui::ResumeAt);
    EXPECT_EQ(p.screen.row_text(19, 4, 73),
              "Tabelle <  >              von DM  <           >     bis DM  <           >");
    // Three Enters on blank fields take the kept values, and D prints them.
    con.push(keys("{Enter}{Enter}{Enter}D"));
    EXPECT_EQ(table_screens::run_table_printing(p, ui::Entry::TablePrinting), ui::Entry::MainMenuEntry);
    // Index 9 is the first row, after five control lines and four heading lines.
    EXPECT_EQ(printed()[9], income_row("5994", "6047", "71"));
}

}  // namespace
