// Direktversicherung: input panel, comparison run, savings window and Direkt.dat.
#include <gtest/gtest.h>

#include "format/format.h"
#include "netpay/text.h"
#include "netpay_screens/pension_comparison.h"
#include "netpay_screens/result_screen.h"
#include "netpay_support.h"
#include "payroll/payroll.h"
#include "payroll/pension_savings.h"
#include "platform/atomic_file.h"
#include "cp437/cp437.h"

namespace {

// The tests check the comparison of net pay with and without pension insurance in two ways. Those
// on PensionComparison start from the computed 4000 DM case, queue the keys first and then run the
// screen, which stops when it waits for more input or leaves to another entry. They then read the
// screen, the case and Direkt.dat, and take screens that have since been replaced from the
// snapshots in con.at_keys. Those on PensionLayout call the draw functions directly with given
// figures, on a screen whose untouched cells show '#'. Snapshot rows are compared as raw CP437
// bytes, one per cell, while row() is compared with UTF-8 text.
std::string row_of(const VideoMemory& v, int r, int col, int count) {
    std::string out;
    for (int c = col; c < col + count; ++c) out += static_cast<char>(v.at(r, c).ch);
    return out;
}

// Each test begins where "V" on the result screen leads: the result stands in the right half and
// p.pcase holds its figures. The tests that use compare() or run() depend on that state.
struct PensionComparison : NetPayScreen {
    // The 4000 DM case computed and shown, the key dialogue left with "V".
    PensionComparison() {
        case_4000();
        con.push('V');
        EXPECT_EQ(open(kGrossToNet).entry, ui::Entry::PensionComparison);
    }

    // Contribution and liability typed, then the comparison's keys; each run starts from
    // the result without pension insurance, as "V" on the result screen does.
    Run compare(const std::string& contribution, const std::string& liability,
                std::initializer_list<int> then = {}) {
        // The previous run leaves the figures with pension insurance in p.pcase, so the case is
        // calculated again before the next one. Without this a second compare() in the same test
        // would start from the wrong net wage.
        payroll::start_calculation(p.pcase, p.master);
        // All the input is queued before run(), in the order in which the screen asks for it:
        // contribution, liability, then the keys for the finished comparison.
        entry(contribution);
        entry(liability);
        keys(then);
        return run(ui::Entry::PensionComparison);
    }

    // The case as the calculation gives it for other wages.
    payroll::PayrollCase computed(double gross, double taxable, double insurable) const {
        // Works on a copy, so p.pcase stays as the screen left it and can still be checked against
        // the result. Everything but the three wages comes from the current case.
        payroll::PayrollCase c = p.pcase;
        c.gross_wage = gross;
        c.taxable_wage = taxable;
        c.insurable_wage = insurable;
        payroll::calculate_case(c, p.master);
        return c;
    }

    // The amounts of the comparison end in column 37 and those of the result in column 78, both
    // ten wide, so the same row number gives the two figures that belong together.
    std::string left_amount(int r) const { return row(r, 28, 10); }
    std::string right_amount(int r) const { return row(r, 69, 10); }
};

TEST_F(PensionComparison, InputPanelExplainsAndAsksForTheTwoValues) {
    EXPECT_TRUE(run(ui::Entry::PensionComparison).waiting);
    const char* const text[8] = {
        "Nachfolgend wird der Nettolohn bzw.", "die Auszahlung unter  berücksichti-",
        "gung einer betrieblichen Direktver-", "sicherung  ermittelt.  Bitte  geben",
        "Sie  den  Versicherungsbeitrag  ein", "und machen Sie die Angabe,ob dieser",
        "der Sozialversicherungspflicht  un-", "terliegt oder nicht.               ",
    };
    // The explanation takes rows 4 to 11, so the row number less 4 is the index into the text.
    for (int r = 4; r <= 11; ++r) EXPECT_EQ(row(r, 3, 35), text[r - 4]) << "row " << r;
    EXPECT_EQ(row(12, 2, 37), std::string(37, ' '));
    // On the first call both fields offer zero. The contribution field is the eleven cells from
    // column 23 to 33, between the angle brackets, which is why the cursor is expected in column
    // 23 below.
    EXPECT_EQ(row(14, 3, 32), "Versich.beitrag... <       0.00>");
    EXPECT_EQ(row(15, 3, 23), "Soz.vers.pflicht.. < 0>");
    EXPECT_EQ(row(16, 2, 37), std::string(37, ' '));  // the form is gone
    EXPECT_EQ(hint(), "Versicherungsbeitrag (bis 250 DM/Monat bzw. 3000 DM/Jahr, max. 4200 DM/Jahr)");
    EXPECT_EQ(right_amount(14), "   2364.63");  // the result stays in the right half
    EXPECT_EQ(p.screen.cursor_row(), 14);
    EXPECT_EQ(p.screen.cursor_col(), 23);
}

// The contribution may be from 0 up to the gross wage, but not above 4200, and both limits are
// themselves allowed. With a gross wage of 4000 the limit is 4000, so 4000.01 is refused; with
// 5000 it is 4200, so 4200.01 is refused.
TEST_F(PensionComparison, InputsOutOfRangeBeepAndAreAskedAgain) {
    struct Case { double gross; const char* typed; bool accepted; };
    const Case contributions[] = {
        {4000, "4000", true}, {4000, "4000.01", false}, {4000, "-1", false}, {4000, "0", true},
        {5000, "4200", true}, {5000, "4200.01", false}, {4000, "1000", true},  // no 250 DM rule
    };
    for (const Case& c : contributions) {
        SCOPED_TRACE(c.typed);
        // Only the gross wage is changed, since the upper limit of the contribution depends on it.
        p.pcase.gross_wage = c.gross;
        // The beep counter runs on through the whole test, so each case looks at the increase.
        const int beeps = con.beeps();
        entry(c.typed);
        EXPECT_TRUE(run(ui::Entry::PensionComparison).waiting);
        EXPECT_EQ(con.beeps() - beeps, c.accepted ? 0 : 1);
        // The cursor row tells the outcome: an accepted contribution moves on to the liability in
        // row 15, a refused one stays in row 14 with its eleven cells blanked.
        EXPECT_EQ(p.screen.cursor_row(), c.accepted ? 15 : 14);
        if (!c.accepted) {
            EXPECT_EQ(row(14, 23, 11), std::string(11, ' '));
        }
    }
    // The loop changed the gross wage, so it is set back before the liability is tried. Of the
    // answers, 2 is refused with one beep and its two cells are cleared, while the accepted
    // contribution is not asked for again.
    p.pcase.gross_wage = 4000;
    const int beeps = con.beeps();
    entry("200");
    entry("2");
    EXPECT_TRUE(run(ui::Entry::PensionComparison).waiting);
    EXPECT_EQ(con.beeps() - beeps, 1);
    EXPECT_EQ(p.screen.cursor_row(), 15);
    EXPECT_EQ(row(15, 23, 2), "  ");
    EXPECT_EQ(hint(), "0 keine Sozialversicherungspflicht           1 sozialversicherungspflichtig ");
}

// The contribution's field is as wide as the schema's: a twelfth character is not taken.
TEST_F(PensionComparison, TheContributionFieldTakesElevenCharacters) {
    // Twelve characters are typed. The first eleven, 1000.000000, are exactly 1000; had the last
    // one been taken, the value would be 1000.0000001 and the comparison below would fail.
    entry("1000.0000001");
    EXPECT_TRUE(run(ui::Entry::PensionComparison).waiting);
    EXPECT_EQ(p.screen.cursor_row(), 15);
    EXPECT_EQ(p.direct_insurance_contribution, 1000);
}

// There is no field above the contribution, so Up there asks for it again. From the liability, Up
// returns to the contribution, which keeps the 150 already entered and shows it formatted.
TEST_F(PensionComparison, UpGoesBackToTheContribution) {
    keys({key::Up});  // the first field asks again
    entry("150");
    keys({key::Up});  // from the liability field
    EXPECT_TRUE(run(ui::Entry::PensionComparison).waiting);
    EXPECT_EQ(p.screen.cursor_row(), 14);
    EXPECT_EQ(row(14, 24, 10), "    150.00");
    EXPECT_EQ(p.direct_insurance_contribution, 150);
}

TEST_F(PensionComparison, TheCaseWithPensionInsuranceInThePanelColour) {
    EXPECT_TRUE(compare("200", "0").waiting);
    // A contribution of 200 that is not liable to social insurance lowers all three wages from
    // 4000 to 3800. The expected figures are calculated from these, not typed in.
    const payroll::PayrollCase with = computed(3800, 3800, 3800);
    const double figures[] = {3800, with.wage_tax, with.solidarity_surcharge, with.church_tax,
                              with.health_contribution, with.pension_contribution,
                              with.unemployment_contribution, with.care_contribution,
                              with.chamber_contribution};
    const char* const labels[9] = {
        "Bruttoarbeitslohn.......", "- Lohnsteuer............", "- Solidaritätszuschlag...",
        "- Kirchensteuer.........", "- Krankenversicherung...", "- Rentenversicherung....",
        "- Arbeitsl.versich......", "- Pflegeversicherung....", "- Arbeitskammer.........",
    };
    for (int r = 4; r <= 12; ++r) {
        // A label of 24 characters, one blank and an amount of ten fill the 35 columns. The label
        // in row 6 has 25 characters, so there substr(1) drops the blank and the amount follows at
        // once.
        EXPECT_EQ(row(r, 3, 35), labels[r - 4] + std::string(" ").substr(r == 6) + format::amount(figures[r - 4]))
            << "row " << r;
        EXPECT_EQ(p.screen.colour_at(r, 3), p.colours.PanelColour);
        EXPECT_EQ(p.screen.colour_at(r, 37), p.colours.PanelColour);
    }
    EXPECT_EQ(row(13, 28, 10), "──────────");
    EXPECT_EQ(row(14, 3, 35), "  NETTOLOHN" + std::string(14, ' ') + format::amount(with.net_wage));
    EXPECT_EQ(row(15, 3, 35), "+ Abzug/Zuzahlung......." + std::string(1, ' ') + "      0.00");
    EXPECT_EQ(row(17, 3, 35), "  AUSZAHLUNG" + std::string(13, ' ') + format::amount(with.net_wage));
    EXPECT_EQ(row(18, 28, 10), "==========");
    EXPECT_EQ(hint(), "ESC = Nettolohnberechnung <E> = Ersparnis anzeigen  <──┘ Nächste Berechnung ");

    // The wages are back; the results hold the figures with pension insurance.
    EXPECT_EQ(p.pcase.gross_wage, 4000);
    // The run lowers the wages only for its own calculation. If they stayed at 3800, the next
    // comparison would take its contribution off an already reduced wage.
    EXPECT_EQ(p.pcase.taxable_wage, 4000);
    EXPECT_EQ(p.pcase.insurable_wage, 4000);
    EXPECT_EQ(p.pcase.wage_tax, with.wage_tax);
    EXPECT_EQ(p.pcase.net_wage, with.net_wage);
    EXPECT_FALSE(p.pcase.silent_run);
}

TEST_F(PensionComparison, EdgeContributions) {
    // Nothing paid in: both columns alike, no advantage, no cost.
    EXPECT_TRUE(compare("0", "0", {'e', 'x'}).waiting);
    // Rows 13, 16 and 18 are left out because they hold rules, not amounts.
    for (int r : {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17})
        EXPECT_EQ(left_amount(r), right_amount(r)) << "row " << r;
    // The console keeps a screen for each wait for a key. The last one is the comparison after the
    // window has closed, so the window itself, as it stood when 'x' was read, is the one before.
    const VideoMemory& window = con.at_keys[con.at_keys.size() - 2];
    EXPECT_EQ(row_of(window, 10, 60, 10), "      0.00");
    EXPECT_EQ(row_of(window, 17, 60, 10), "      0.00");

    // The whole gross wage.
    EXPECT_TRUE(compare("4000", "0").waiting);
    // A contribution as high as the wage is allowed and leaves a gross wage of exactly zero, not a
    // negative one.
    EXPECT_EQ(left_amount(4), "      0.00");

    // Liable to social insurance: the insurance rows stay as they were.
    EXPECT_TRUE(compare("200", "1").waiting);
    // Rows 8 to 12 run from health insurance to the chamber contribution. With liability 1 they
    // match the result without pension insurance, and only the taxes fall.
    for (int r = 8; r <= 12; ++r) EXPECT_EQ(left_amount(r), right_amount(r)) << "row " << r;
    EXPECT_NE(left_amount(5), right_amount(5));
    // The same contribution without liability does change the health insurance, which shows that
    // the equal rows above come from the liability and not from too small a contribution.
    EXPECT_TRUE(compare("200", "0").waiting);
    EXPECT_NE(left_amount(8), right_amount(8));
}

// A window row as expected: the side marks and the texts at their columns (CP437).
std::string window_row(std::initializer_list<std::pair<int, std::string>> texts) {
    // The row is 67 bytes, two side marks around 65 blanks, and begins in screen column 6, hence
    // col - 6 as the index. Each text is turned into CP437 first so that one byte is one cell; a
    // rule character takes three bytes in UTF-8 and would push the right side out of place.
    std::string r = "\xdd" + std::string(65, ' ') + "\xde";
    for (const auto& [col, text] : texts) {
        const std::string bytes = cp437::from_utf8(text);
        r.replace(static_cast<std::size_t>(col - 6), bytes.size(), bytes);
    }
    return r;
}

TEST_F(PensionComparison, SavingsWindowOverTheComparisonAndItsRestore) {
    EXPECT_TRUE(compare("200", "0", {'e', 'x'}).waiting);
    const std::size_t n = con.at_keys.size();
    // Three waits end the run: the comparison when 'e' is read, the window when 'x' is read, and
    // the screen after closing, when no key is left.
    const VideoMemory& comparison = con.at_keys[n - 3];
    const VideoMemory& window = con.at_keys[n - 2];
    const VideoMemory& after = con.at_keys[n - 1];

    const payroll::PayrollCase with = computed(3800, 3800, 3800);
    const double taxes_with = with.church_tax + with.wage_tax + with.solidarity_surcharge;
    // Church tax, wage tax and solidarity surcharge of the case without pension insurance add up
    // to 839.37.
    const std::string without = format::amount(64.84 + 720.50 + 54.03);
    const std::string advantage = format::amount(64.84 + 720.50 + 54.03 - taxes_with);
    // The effective cost is the payout lost plus the flat taxes of 34.35. The deduction is added
    // to the net wage because the window compares payouts.
    const std::string cost = format::amount(p.pcase.deduction_or_addition + 2364.63 - with.net_wage + 34.35);
    const std::string rule = "────────────", bar = "============";
    const std::string expected[13] = {
        window_row({{8, "Direktversicherungsbeitrag = "}, {37, " 200.00"}}),
        window_row({{8, "Lohn-/Kirchensteuer° ohne Direktversicherung....:   "}, {60, without}}),
        window_row({{8, "Lohn-/Kirchensteuer° mit  Direktversicherung....:  -"}, {60, format::amount(taxes_with)}}),
        window_row({{59, rule}}),
        window_row({{41, "STEUERVORTEIL"}, {60, advantage}}),
        window_row({{59, bar}}),
        window_row({}),
        window_row({{8, "Auszahlung ohne Direktversicherung..............:   "}, {60, "   2364.63"}}),
        window_row({{8, "Auszahlung  mit Direktversicherung..............:  -"}, {60, format::amount(with.net_wage)}}),
        window_row({{8, "zuzüglich pauschale Lohn- u. Kirchensteuer°.....:  +"}, {60, "     34.35"}}),
        window_row({{59, rule}}),
        window_row({{38, "EFFEKTIVER AUFWAND"}, {60, cost}}),
        window_row({{8, "°einschl. Solidaritätszuschlag"}, {59, bar}}),
    };
    EXPECT_EQ(row_of(window, 5, 6, 67), std::string(67, '\xdc'));
    for (int r = 6; r <= 18; ++r) EXPECT_EQ(row_of(window, r, 6, 67), expected[r - 6]) << "row " << r;
    EXPECT_EQ(row_of(window, 19, 6, 67), std::string(67, '\xdf'));
    // The low four bits of a text attribute are the foreground and the bits above them the
    // background.
    auto colour = [&](int r, int c) { return ui::ColourPair{window.at(r, c).attr & 0x0F, window.at(r, c).attr >> 4}; };
    // The points in the frame's colour include the blank row 12 and both sides, so the empty parts
    // of the window are checked as well as its edge.
    for (auto [r, c] : {std::pair{5, 6}, {12, 30}, {19, 72}, {10, 6}, {10, 72}})
        EXPECT_EQ(colour(r, c), p.colours.WindowFrameColour) << r << "," << c;
    for (auto [r, c] : {std::pair{6, 8}, {6, 43}, {10, 41}, {17, 69}, {18, 8}})
        EXPECT_EQ(colour(r, c), p.colours.WindowTextColour) << r << "," << c;
    EXPECT_EQ(row_of(window, 21, 3, 76),
              cp437::from_utf8("<S>  Werte in ASCII-Datei speichern                       <──┘   weiter     "));
    // Outside the window nothing changed.
    for (int c : {5, 73}) EXPECT_EQ(window.at(12, c), comparison.at(12, c));

    // Closed: every cell and attribute as before.
    EXPECT_TRUE(after.cells == comparison.cells);
}

TEST_F(PensionComparison, DirektDatHoldsTheEightFigures) {
    EXPECT_TRUE(compare("200", "0", {'e', 'S', 's'}).waiting);  // saved twice
    const payroll::PayrollCase with = computed(3800, 3800, 3800);
    const double taxes_with = with.church_tax + with.wage_tax + with.solidarity_surcharge;
    const std::string file = read_file(dir / "Direkt.dat");
    // Eight lines of ten characters, each with a carriage return and line feed, make 8 * 12 = 96
    // bytes. After two saves the size is still that of one set, so a save replaces the file and
    // does not append to it.
    EXPECT_EQ(file.size(), 96u);
    EXPECT_EQ(file, "    200.00\r\n" + format::amount(839.37) + "\r\n" + format::amount(taxes_with) + "\r\n" +
                        format::amount(839.37 - taxes_with) + "\r\n   2364.63\r\n" +
                        format::amount(with.net_wage) + "\r\n     34.35\r\n" +
                        format::amount(2364.63 - with.net_wage) + "\r\n");
    // The temporary file must not stay behind after a successful save.
    EXPECT_FALSE(std::filesystem::exists(dir / "Direkt.dat.tmp"));
    // Line 8 plus the flat taxes of line 7 is the effective cost of the window.
    const double line8 = std::stod(file.substr(84, 10));
    EXPECT_EQ(format::amount(line8 + 34.35), row(17, 60, 10));
    EXPECT_NE(format::amount(line8), row(17, 60, 10));
    EXPECT_EQ(hint(), "   ----- Daten wurden gespeichert ----         " +
                          std::string("           <──┘   weiter     "));
    EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
}

TEST_F(PensionComparison, AFailedSaveKeepsTheOldFile) {
    write_file(dir / "Direkt.dat", "alt\r\n");
    // The fault has to be set before compare(), because the save takes place inside that run.
    atomic_file::inject_fault(61, 1);
    const auto r = compare("200", "0", {'e', 'S', key::Esc});  // Esc leaves the retry
    EXPECT_TRUE(r.resumed);
    EXPECT_EQ(r.entry, ui::Entry::MainMenuEntry);
    EXPECT_TRUE(hint().starts_with(" Diskette bzw. Festplatte voll")) << hint();
    // The old content must survive a failed save whole, neither emptied nor partly overwritten.
    EXPECT_EQ(read_file(dir / "Direkt.dat"), "alt\r\n");
    EXPECT_EQ(p.pcase.gross_wage, 4000);

    // Write-protected once: after the key the same save is tried again and succeeds.
    atomic_file::inject_fault(70, 1);
    // Here 'x' answers the error message and does not close the window, so the run ends with the
    // window still open and the notice of the save in its hint line.
    EXPECT_TRUE(compare("200", "0", {'e', 'S', 'x'}).waiting);
    EXPECT_EQ(read_file(dir / "Direkt.dat").size(), 96u);
    EXPECT_TRUE(hint().starts_with("   ----- Daten wurden gespeichert ----"));
}

TEST_F(PensionComparison, KeysOfTheComparison) {
    // Enter: another comparison offering the last values; other keys are ignored.
    EXPECT_TRUE(compare("200", "1", {'x', key::Up, key::Enter}).waiting);
    EXPECT_EQ(row(14, 3, 32), "Versich.beitrag... <     200.00>");
    EXPECT_EQ(row(15, 3, 23), "Soz.vers.pflicht.. < 1>");
    EXPECT_EQ(p.screen.cursor_row(), 14);

    // Esc: the left half cleared, then the form drawn anew.
    const auto r = compare("200", "1", {key::Esc});
    EXPECT_EQ(r.entry, ui::Entry::NetPayRedraw);
    // The run returns with the left half blank. The form appears only when the returned entry is
    // run, as the next step does.
    for (int row_no = 4; row_no <= 19; ++row_no) EXPECT_EQ(row(row_no, 2, 37), std::string(37, ' '));
    EXPECT_TRUE(run(ui::Entry::NetPayRedraw).waiting);
    EXPECT_EQ(row(16, 3, 32), "BRUTTOLOHN........ <    4000.00>");
    EXPECT_EQ(p.screen.cursor_row(), 4);

    // Esc inside a field: the main menu, the wages untouched.
    con.type("12");
    keys({key::Esc});
    const auto esc = run(ui::Entry::PensionComparison);
    EXPECT_EQ(esc.entry, ui::Entry::MainMenuEntry);
    EXPECT_EQ(p.pcase.gross_wage, 4000);
    EXPECT_EQ(p.pcase.taxable_wage, 4000);
}

// ---- The comparison drawn from its state alone ---------------------------------------

using PensionLayout = LayoutScreen;

// The ink() of a text printed in one colour pair (its letter).
std::string ink_of(const std::string& text, char printed) {
    std::string out;
    for (char ch : cp437::from_utf8(text)) out += ch == ' ' ? '.' : printed;
    return out;
}

TEST_F(PensionLayout, ThePanelAsksForTheTwoInputs) {
    netpay_screens::draw_pension_panel(s, colours, 200, 1);
    const char* const rows[16] = {
        "Nachfolgend wird der Nettolohn bzw.", "die Auszahlung unter  berücksichti-",
        "gung einer betrieblichen Direktver-", "sicherung  ermittelt.  Bitte  geben",
        "Sie  den  Versicherungsbeitrag  ein", "und machen Sie die Angabe,ob dieser",
        "der Sozialversicherungspflicht  un-", "terliegt oder nicht.",
        "", "", "Versich.beitrag... <     200.00>", "Soz.vers.pflicht.. < 1>", "", "", "", "",
    };
    for (int r = 4; r <= 19; ++r) {
        // One untouched column, the 37 columns of the panel and 42 untouched ones make up the 80.
        // A '#' inside the panel would be a cell it failed to clear, and a missing one outside it
        // a cell it should not have written.
        EXPECT_EQ(row(r), "# " + netpay::padded(rows[r - 4], 36) + std::string(42, '#')) << "row " << r;
        EXPECT_EQ(paint(r), "#" + std::string(37, 'T') + std::string(42, '#')) << "row " << r;
    }
    // Rows 3 and 20 border directly on the panel.
    for (int r : {1, 2, 3, 20, 21}) EXPECT_EQ(row(r), std::string(80, '#')) << "row " << r;
}

TEST_F(PensionLayout, TheComparisonBesideTheResult) {
    const payroll::PayrollCase result{.wage_tax = 720.50, .net_wage = 2364.63, .payout = 2364.63};
    netpay_screens::draw_result(s, colours, result, 4000);
    EXPECT_EQ(row(4, 41, 27) + row(4, 69, 10), "Bruttoarbeitslohn..........   4000.00");
    EXPECT_EQ(ink(4, 41, 27) + ink(4, 69, 10), std::string(27, 'I') + "...IIIIIII");
    std::vector<std::string> right;
    // The right half, columns 39 to 80, is kept with its text and background, so that drawing the
    // comparison can be shown to leave the result beside it alone.
    for (int r = 1; r <= 25; ++r) right.push_back(row(r, 39, 42) + paint(r, 39, 42));

    // The payout is the net wage and the deduction, whatever the case's payout holds.
    const payroll::PayrollCase with{.deduction_or_addition = -100, .wage_tax = 663.25, .solidarity_surcharge = 49.74,
                                    .church_tax = 59.69, .health_contribution = 254.60, .pension_contribution = 353.40,
                                    .unemployment_contribution = 123.50, .care_contribution = 19,
                                    .chamber_contribution = 5.70, .net_wage = 2271.12, .payout = 9999};
    netpay_screens::draw_pension_comparison(s, colours, with, 3800);
    const char* const rows[16] = {
        "Bruttoarbeitslohn.......    3800.00",
        "- Lohnsteuer............     663.25",
        "- Solidaritätszuschlag...     49.74",  // the label's last two dots under the amount
        "- Kirchensteuer.........      59.69",
        "- Krankenversicherung...     254.60",
        "- Rentenversicherung....     353.40",
        "- Arbeitsl.versich......     123.50",
        "- Pflegeversicherung....      19.00",
        "- Arbeitskammer.........       5.70",
        "                         ──────────",
        "  NETTOLOHN                 2271.12",
        "+ Abzug/Zuzahlung.......    -100.00",
        "                         ──────────",
        "  AUSZAHLUNG                2171.12",
        "                         ==========",
        "",
    };
    for (int r = 4; r <= 19; ++r) {
        const std::string text = " " + netpay::padded(rows[r - 4], 36);
        EXPECT_EQ(row(r, 2, 37), text) << "row " << r;
        EXPECT_EQ(ink(r, 2, 37), ink_of(text, 'P')) << "row " << r;
        // The rows are printed in columns 3 to 37. The panel's columns 2 and 38 on either side
        // keep the colour it was cleared in.
        EXPECT_EQ(paint(r, 2, 1) + paint(r, 38, 1), "TT") << "row " << r;  // the panel cleared first
    }
    EXPECT_EQ(paint(19, 2, 37), std::string(37, 'T'));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r, 39, 42) + paint(r, 39, 42), right[r - 1]) << "row " << r;
    // The colour set on the screen afterwards is the normal text colour, so later printing does
    // not go on in the panel's colour.
    EXPECT_EQ(s.colour(), colours.TextColour);
}

TEST_F(PensionLayout, TheSavingsWindowFromItsFigures) {
    // No effective cost is given here, so the window has to form it: 93.51 + 34.35 = 127.86, the
    // amount expected in row 17.
    const payroll::Savings sv{.contribution = 200, .taxes_without = 839.37, .taxes_with = 772.68,
                              .tax_advantage = 66.69, .payout_without = 2364.63, .payout_with = 2271.12,
                              .flat_taxes = 34.35, .payout_difference = 93.51};
    netpay_screens::draw_savings_window(s, colours, sv);
    const char* const rows[15] = {
        "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
        "▌ Direktversicherungsbeitrag =  200.00                            ▐",
        "▌ Lohn-/Kirchensteuer° ohne Direktversicherung....:       839.37  ▐",
        "▌ Lohn-/Kirchensteuer° mit  Direktversicherung....:  -    772.68  ▐",
        "▌                                                    ──────────── ▐",
        "▌                                  STEUERVORTEIL           66.69  ▐",
        "▌                                                    ============ ▐",
        "▌                                                                 ▐",
        "▌ Auszahlung ohne Direktversicherung..............:      2364.63  ▐",
        "▌ Auszahlung  mit Direktversicherung..............:  -   2271.12  ▐",
        "▌ zuzüglich pauschale Lohn- u. Kirchensteuer°.....:  +     34.35  ▐",
        "▌                                                    ──────────── ▐",
        "▌                               EFFEKTIVER AUFWAND        127.86  ▐",
        "▌ °einschl. Solidaritätszuschlag                     ============ ▐",
        "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
    };
    for (int r = 5; r <= 19; ++r) {
        EXPECT_EQ(row(r), std::string(5, '#') + rows[r - 5] + std::string(8, '#')) << "row " << r;
        // The frame in its colours, the texts in the window's.
        const bool edge = r == 5 || r == 19;
        // The top and bottom rows are also checked in column 39, in the middle of the edge. For
        // the rows between, the width is 0 and that part is empty, which is why two letters are
        // expected there and not three.
        EXPECT_EQ(paint(r, 6, 1) + paint(r, 72, 1) + paint(r, 39, edge ? 1 : 0), edge ? "FFF" : "FF") << "row " << r;
        if (!edge) { EXPECT_EQ(ink(r, 7, 65), ink_of(row(r, 7, 65), 'W')) << "row " << r; }
    }
    // Inside, the window is blanked in the frame's colours; the texts bring their own.
    EXPECT_EQ(paint(12, 6, 67), std::string(67, 'F'));
    // The label of 52 characters and the amount of ten cover columns 8 to 69 without a gap. Column
    // 7 and columns 70 and 71 lie inside the window but carry no text, so they keep the frame's
    // colour.
    EXPECT_EQ(paint(7, 7, 1) + paint(7, 8, 62) + paint(7, 70, 2), "F" + std::string(62, 'W') + "FF");
    for (int r : {1, 4, 20, 25}) EXPECT_EQ(row(r), std::string(80, '#')) << "row " << r;
    EXPECT_FALSE(s.video().cursor_visible);
    EXPECT_EQ(s.colour(), colours.TextColour);
}

}  // namespace
