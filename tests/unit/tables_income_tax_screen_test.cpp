#include <gtest/gtest.h>

#include <string>

#include "key_script.h"
#include "screen/flow.h"
#include "shell/shell.h"
#include "table_screens/income_tax_screen.h"
#include "test_support.h"

namespace {

struct IncomeTaxScreen : HeadlessFixture {
    IncomeTaxScreen() {
        shell::start_up(p);
        shell::choose_colours(p);
    }

    // Runs the screen on the keys until they run out (or Esc leaves it).
    void run(const std::string& script) {
        con.push(keys(script));
        try {
            table_screens::run_income_tax_screen(p);
        } catch (const KeyScriptEnded&) {
        }
    }

    std::string result(int row) const { return p.screen.row_text(row, 3, 76); }
    std::string hint() const { return hint_text(p.screen); }
};

// A result line as the columns place it: table at 7, income at 13, tax at 32, surcharge at
// 47, rate at 68 (screen columns; the row text starts at column 3).
std::string line(const char* table, const char* income, const char* tax, const char* surcharge,
                 const char* rate) {
    std::string s(76, ' ');
    auto put = [&](int column, const std::string& text) { s.replace(column - 3, text.size(), text); };
    put(7, table);
    put(13, income);
    put(32, tax);
    put(47, surcharge);
    put(68, rate);
    return s;
}

TEST_F(IncomeTaxScreen, FirstVisitShowsTableZeroAndRefusesItOnEnter) {
    run("{Enter}");
    EXPECT_EQ(p.screen.row_text(2, 19, 46), "   E I N K O M M E N S T E U E R    '95       ");
    EXPECT_EQ(p.screen.colour_at(2, 19), p.colours.TitleColour);
    EXPECT_EQ(p.screen.row_text(5, 3, 75),
              "          zu versteuerndes                        Solidar-    in % incl.   ");
    EXPECT_EQ(p.screen.row_text(6, 3, 75),
              " Tabelle     Einkommen        Einkommensteuer     zuschlag  Solidarzuschlag");
    EXPECT_EQ(p.screen.row_text(7, 3, 76), " " + std::string(74, '-') + " ");
    EXPECT_EQ(p.screen.row_text(19, 7, 67),
              "Tabelle    : <  >       zu versteuerndes Einkommen: <         0.00>");
    EXPECT_EQ(hint(), " 1 = Grundtabelle                                     2 = Splittingtabelle  ");
    EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
    // The 0 shown at column 22 is refused: beep, field blanked, edited again.
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(p.screen.row_text(19, 20, 4), "<  >");
    EXPECT_EQ(p.income_tax_table, 0);
}

TEST_F(IncomeTaxScreen, OtherTableNumbersAreRefusedUntilOneOrTwo) {
    run("3{Enter}0{Enter}2{Enter}");
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(p.income_tax_table, 2);
    EXPECT_EQ(p.screen.row_text(19, 20, 4), "< 2>");
    EXPECT_EQ(hint().substr(0, 21), " ESC  ==>  Hauptmenü");  // on to the income field
}

TEST_F(IncomeTaxScreen, IncomeZeroGivesRateZero) {
    run("1{Enter}0{Enter}");
    EXPECT_EQ(result(8), line(" 1 ", "         0.00", "         0.00", "         0.00", "  0.00"));
    EXPECT_EQ(p.screen.colour_at(8, 7), p.colours.TitleColour);
    EXPECT_EQ(p.screen.colour_at(8, 6), p.colours.TextColour);
}

TEST_F(IncomeTaxScreen, SplittingTableHalvesTheIncomeAndDoublesTheTax) {
    // 20000 DM: Grundtabelle 2943 and 7.5 % surcharge (above the 1332 limit); the
    // Splittingtabelle 1672, below the class III limit of 2664.
    run("1{Enter}20000{Enter}{Up}2{Enter}{Enter}");
    EXPECT_EQ(result(8), line(" 1 ", "     20000.00", "      2943.00", "       220.72", " 15.82"));
    EXPECT_EQ(result(9), line(" 2 ", "     20000.00", "      1672.00", "         0.00", "  8.36"));
    EXPECT_EQ(p.screen.row_text(19, 60, 14), "     20000.00>");
}

// An income too wide for the input field fills it with stars and keeps its bracket; the
// result line has room for it. The next income is shown whole.
TEST_F(IncomeTaxScreen, AnIncomeTooWideForTheFieldShowsAsStars) {
    run("1{Enter}999999999.995{Enter}");
    EXPECT_EQ(p.screen.row_text(19, 59, 15), "< ************>");
    EXPECT_EQ(result(8).substr(10, 13), "1000000000.00");
    run("1{Enter}999999999.995{Enter}50000{Enter}");
    EXPECT_EQ(p.screen.row_text(19, 59, 15), "<     50000.00>");
    EXPECT_EQ(result(9), line(" 1 ", "     50000.00", "     11084.00", "       831.30", " 23.83"));
}

TEST_F(IncomeTaxScreen, UntouchedEnterRepeatsTheLastLine) {
    run("1{Enter}50000{Enter}{Enter}");
    EXPECT_EQ(result(8), line(" 1 ", "     50000.00", "     11084.00", "       831.30", " 23.83"));
    EXPECT_EQ(result(9), result(8));
    EXPECT_EQ(result(10), std::string(76, ' '));
}

TEST_F(IncomeTaxScreen, UpChangedTakesTheIncomeWithoutComputing) {
    // A typed income, then back to the first column and Up: stored and shown, no line.
    run("1{Enter}8153{Left}{Left}{Left}{Left}{Up}{Enter}{Enter}");
    EXPECT_EQ(p.screen.row_text(19, 60, 13), "      8153.00");
    EXPECT_EQ(result(8), line(" 1 ", "      8153.00", "       472.00", "         0.00", "  5.79"));
    EXPECT_EQ(result(9), std::string(76, ' '));
}

TEST_F(IncomeTaxScreen, TheEleventhLineFillsRowEightOfAFreshScreen) {
    std::string script = "2{Enter}";
    for (int i = 1; i <= 10; ++i) script += std::to_string(10000 * i) + "{Enter}";
    run(script);
    // After the tenth line the screen is built anew: no lines, income 0.00, table kept.
    for (int r = 8; r <= 17; ++r) EXPECT_EQ(result(r), std::string(76, ' ')) << r;
    EXPECT_EQ(p.screen.row_text(19, 7, 67),
              "Tabelle    : < 2>       zu versteuerndes Einkommen: <         0.00>");
    EXPECT_EQ(hint(), " 1 = Grundtabelle                                     2 = Splittingtabelle  ");

    run("{Enter}100000{Enter}");
    EXPECT_EQ(result(8), line(" 2 ", "    100000.00", "     22168.00", "      1662.60", " 23.83"));
    EXPECT_EQ(result(9), std::string(76, ' '));
}

TEST_F(IncomeTaxScreen, EscLeavesForTheMainMenuWithTheCaseUntouched) {
    p.pcase.tax_class = 4;
    p.pcase.taxable_wage = 3000;
    con.push(keys("2{Enter}40000{Enter}{Esc}"));
    try {
        table_screens::run_income_tax_screen(p);
        FAIL() << "the screen has no return of its own";
    } catch (const ui::ResumeAt& r) {
        EXPECT_EQ(r.entry, ui::Entry::MainMenuEntry);
    }
    EXPECT_EQ(p.pcase.tax_class, 4);
    EXPECT_EQ(p.pcase.taxable_wage, 3000);
    EXPECT_EQ(p.income_tax_table, 2);  // kept for the next visit

    run("");
    EXPECT_EQ(p.screen.row_text(19, 20, 4), "< 2>");
}

}  // namespace
