// The net pay form: layout, help texts, validation, field order and the take-over rules.
#include <gtest/gtest.h>

#include "netpay_support.h"

namespace {

using NetPayForm = NetPayScreen;

// Screen rows 4 to 19, columns 3 to 39, for a fresh PayrollCase; row r is entry r - 4. The label
// takes 18 cells, so after a blank and the bracket the input cells begin at column 23, and the
// dividing line stands in column 39. Other tests here rely on these positions.
const char* const kFormRows[16] = {
    "Steuertabelle..... < 1>             │",
    "Tabellenart....... < 1>             │",
    "Krankenkasse...... < 1>             │",
    "Rentenversich.pfl. < 1>             │",
    "Arb.l.versich.pfl. < 1>             │",
    "Pflegeversich.pfl. < 1>             │",
    "Kirchensteuerpfl.. < 1>             │",
    "Altersentl.betrag. < 0>             │",
    "Steuerklasse...... < 0>             │",
    "Kinderfreibeträge. <  0.0>          │",
    "Freibetrag........ <       0.00>    │",
    "Versorgungsbezüge. <       0.00>    │",
    "BRUTTOLOHN........ <       0.00>    │",
    "Steuerpflichtig... <       0.00>    │",
    "Sozialvers.pfl.... <       0.00>    │",
    "Abzug/Zuzahlung... <       0.00>    │",
};

// Built by appending, because the character has three bytes in UTF-8 and std::string(n, c) repeats
// a single byte.
std::string bars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "═";
    return s;
}

// The form is opened with no keys queued, so it stops in the first field and the screen shows the
// state before any input.
TEST_F(NetPayForm, DrawsFrameLabelsAndValuesInTheLeftHalf) {
    EXPECT_TRUE(open(kGrossToNet).waiting);
    const ui::ColourPair text = p.colours.TextColour;
    EXPECT_EQ(row(2, 19, 43), "N E T T O L O H N B E R E C H N U N G   '95");
    EXPECT_EQ(p.screen.colour_at(2, 19), p.colours.TitleColour);
    // 1 + 37 + 1 + 40 + 1 = 80 cells, which puts the joint in column 39, above the dividing line
    // of the rows below and the closing joint in row 20.
    EXPECT_EQ(row(3, 1, 80), "╠" + bars(37) + "╤" + bars(40) + "╣");
    for (int r = 4; r <= 19; ++r) {
        EXPECT_EQ(row(r, 3, 37), kFormRows[r - 4]) << "row " << r;
        EXPECT_EQ(p.screen.colour_at(r, 3), text) << "row " << r;
        // The right half stays empty up to the frame's side in column 80.
        EXPECT_EQ(row(r, 40, 41), std::string(40, ' ') + "║") << "row " << r;
    }
    EXPECT_EQ(row(20, 39, 1), "╧");
    EXPECT_EQ(row(4, 1, 1), "║");
    EXPECT_EQ(p.form_context, ui::FormContext::NetPayForm);
    // The first field: its help in the hint colour, the cursor on its input cells.
    EXPECT_EQ(hint(), "1 Monatstabelle     2 Tagestabelle     3 Wochentabelle     4 Jahrestabelle  ");
    EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
    EXPECT_EQ(p.screen.cursor_row(), 4);
    EXPECT_EQ(p.screen.cursor_col(), 23);
}

// The direction changes the title and the label of row 16. The shorter title is padded to the same
// 43 cells, so nothing of the longer one is left when the direction changes.
TEST_F(NetPayForm, NetToGrossHasItsOwnTitleAndWageLabel) {
    p.pcase.taxable_wage = 111;
    EXPECT_TRUE(open(kNetToGross).waiting);
    EXPECT_EQ(row(2, 19, 43), "N E T T O       ──>     B R U T T O   '95  ");
    EXPECT_EQ(row(16, 3, 32), "NETTOLOHN......... <       0.00>");
    EXPECT_EQ(row(17, 3, 32), "Steuerpflichtig... <     111.00>");  // still its value when drawn
}

// With the month table the count field is skipped, so n Enters from the first field lead to row 4
// + n. The first field's help is checked with the layout above and the fund's, which is built from
// the names, in a test of its own.
TEST_F(NetPayForm, EachFieldShowsItsHelpText) {
    struct Case { payroll::Direction direction; int enters; std::string help; };
    // With the blanks before it this brings both take-over helps to 76 cells, for example 28 + 30
    // + 18 for the gross wage.
    const std::string arrow_skip = "↓  = Überspringen ";
    const Case cases[] = {
        {kGrossToNet, 1, "1 allgemeine Steuertabelle (normal)  2 besondere Steuertabelle (z.B. Beamte)"},
        {kGrossToNet, 3, "0  rentenversicherungfrei (z.B. Beamte)      1 rentenversicherungspflichtig "},
        {kGrossToNet, 4, "0  arbeitslosenversicherungsfrei      1  arbeitslosenversicherungspflichtig "},
        {kGrossToNet, 5, "0  pflegeversicherungsfrei                  1  pflegeversicherungspflichtig "},
        {kGrossToNet, 6, "0  keine Kirchensteuer                            1  kirchensteuerpflichtig "},
        {kGrossToNet, 7, "0  kein Altersentlastungsbetrag  1  Altersentl.betrag wenn über 64 Jahre alt"},
        {kGrossToNet, 8, "Steuerklasse lt. Lohnsteuerkarte" + std::string(44, ' ')},
        {kGrossToNet, 9, "Anzahl der Kinderfreibeträge lt. Lohnsteuerkarte" + std::string(28, ' ')},
        {kGrossToNet, 10, "je nach Tabelle Monats/Tages/Wochen/Jahresfreibetrag lt. Lohnsteuerkarte    "},
        {kGrossToNet, 11, "im Bruttolohn enthaltene Versorgungsbezüge (überwiegend nur bei Pensionen)  "},
        {kGrossToNet, 12, "Gesamter Bruttoarbeitslohn einschl. steuerfreien Bezügen wie. z.B. Fahrgeld "},
        {kGrossToNet, 13, "<──┘ = BRUTTOLOHN Übernehmen" + std::string(30, ' ') + arrow_skip},
        {kGrossToNet, 14, "<──┘ = Steuerpflichtigen Lohn übernehmen" + std::string(18, ' ') + arrow_skip},
        {kGrossToNet, 15, "z.B. Vorschuß (mit Minuszeichen) oder Festbetrag bei freiwillig Versicherten"},
        {kNetToGross, 12, "Bitte geben Sie den Nettolohn ein" + std::string(43, ' ')},
    };
    for (const Case& c : cases) {
        // Keys are queued before the form opens, and the case data carries over from the run
        // before. Passing the fields untouched is harmless here: the defaults are accepted and the
        // wages taken over are zero.
        enter(c.enters);
        EXPECT_TRUE(open(c.direction).waiting);
        EXPECT_EQ(hint(), c.help) << c.enters << " Enter";
        // The help fills 76 cells from column 3, so column 78 is its last one. The blanks that pad
        // a short text are in the hint colour too.
        EXPECT_EQ(p.screen.colour_at(21, 78), p.colours.HintColour) << c.enters << " Enter";
    }
}

// The help is put together from the five names in the master data. With three letters each it
// takes 46 cells; with nine each it takes 5 * 12 + 4 * 4 = 76, the whole line.
TEST_F(NetPayForm, TheFundHelpNamesTheFiveFunds) {
    // Short names leave the rest of the line blank, not the previous help.
    enter(2);
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(hint(), "1  AOK    2  BKK    3  IKK    4  DAK    5  BEK" + std::string(30, ' '));
    EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
    // Unlike the fixed helps, the rest of the line behind the names is blank in the text colour.
    EXPECT_EQ(p.screen.colour_at(21, 78), p.colours.TextColour);

    // Nine characters each fill the line; a hard blank typed in a name stays one.
    p.master.fund_name = {"Kasse\xff" "Ein", "Betriebs1", "Innung123", "Angestell", "Ersatzkas"};
    enter(2);
    EXPECT_TRUE(open(kGrossToNet).waiting);
    // Compared as raw bytes, so that the hard blank 0xFF can't pass for an ordinary one. The
    // literal is split after \xff because the E that follows is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(p.screen.row_bytes(21, 3, 76),
              "1  Kasse\xff" "Ein    2  Betriebs1    3  Innung123    4  Angestell    5  Ersatzkas");
}

// Names longer than their field (the file allows 255 bytes) stop at the hint line's end.
TEST_F(NetPayForm, LongFundNamesStopAtTheEndOfTheHintLine) {
    enter(2);
    EXPECT_TRUE(open(kGrossToNet).waiting);
    // Taken from a run with short names, so that any cell the long name spills into, in the frame
    // or on the next row, shows as a difference.
    const std::string frame_right = p.screen.row_bytes(21, 79, 2), below = p.screen.row_bytes(22, 1, 80);
    p.master.fund_name[1] = std::string(255, 'L');
    enter(2);
    EXPECT_TRUE(open(kGrossToNet).waiting);
    // The text before the long name takes 13 cells, which leaves 76 - 13 = 63 for it; funds 3 to 5
    // no longer fit.
    EXPECT_EQ(p.screen.row_bytes(21, 3, 76), "1  AOK    2  " + std::string(63, 'L'));
    EXPECT_EQ(p.screen.row_bytes(21, 79, 2), frame_right);
    EXPECT_EQ(p.screen.row_bytes(22, 1, 80), below);
    // The cut is made for display; the stored name keeps its full length.
    EXPECT_EQ(p.master.fund_name[1], std::string(255, 'L'));
}

// Field positions as counted by Enter presses from the first field (month table).
struct FieldAt {
    int enters;
    int row;
    // Input cells between the brackets, from column 23: those that must be blank after a refusal.
    int width;
};
// The row is 4 plus the number of Enters as long as the month table is set; a day or week table
// would put the count field in between.
constexpr FieldAt kPayPeriod{0, 4, 2}, kTableKind{1, 5, 2}, kFund{2, 6, 2}, kPension{3, 7, 2},
    kAgeRelief{7, 11, 2}, kTaxClass{8, 12, 2}, kChildren{9, 13, 5};

TEST_F(NetPayForm, RefusedValuesBeepBlankTheFieldAndAreEditedAgain) {
    struct Case { FieldAt field; const char* typed; double stored; bool accepted; };
    const Case cases[] = {
        {kPayPeriod, "5", 5, false}, {kPayPeriod, "0", 0, true},    {kPayPeriod, "4", 4, true},
        {kTableKind, "0", 0, false}, {kTableKind, "4", 4, true},    {kTableKind, "5", 5, false},
        {kFund, "6", 6, false},      {kFund, "0", 0, true},         {kPension, "2", 2, false},
        {kPension, "0", 0, true},    {kAgeRelief, "2", 2, false}, {kTaxClass, "7", 7, false},
        {kTaxClass, "0", 0, true},   {kTaxClass, "6", 6, true},     {kChildren, "12.5", 12.5, false},
        {kChildren, "0.25", 0.25, false}, {kChildren, "13", 13, false}, {kChildren, "2.5", 2.5, true},
        {kChildren, "12", 12, true},
    };
    // Indexed by the number of Enters. The null entries belong to fields without a case above; a
    // case for one of them needs its member filled in first, since going through a null member
    // pointer is undefined.
    double payroll::PayrollCase::*const members[] = {
        &payroll::PayrollCase::pay_period_table, &payroll::PayrollCase::table_kind, &payroll::PayrollCase::fund_choice,
        &payroll::PayrollCase::pension_insured, nullptr, nullptr, nullptr, &payroll::PayrollCase::age_relief,
        &payroll::PayrollCase::tax_class, &payroll::PayrollCase::child_allowances};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.field.row << " typed " << c.typed);
        // A refused value would otherwise stay stored and hold up the Enters of the next case
        // before they reach their field.
        p.pcase = payroll::PayrollCase{};
        // The console counts beeps over all cases, so each is judged by the difference.
        const int beeps = con.beeps();
        enter(c.field.enters);
        entry(c.typed);
        EXPECT_TRUE(open(kGrossToNet).waiting);
        EXPECT_EQ(p.pcase.*members[c.field.enters], c.stored);
        EXPECT_EQ(con.beeps() - beeps, c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_NE(p.screen.cursor_row(), c.field.row);
        } else {
            EXPECT_EQ(row(c.field.row, 23, c.field.width), std::string(c.field.width, ' '));
            EXPECT_EQ(p.screen.cursor_row(), c.field.row);
            EXPECT_EQ(p.screen.cursor_col(), 23);
        }
    }
}

// The test runs when the field is left with Enter and looks at the stored value, typed just now or
// not. Up is a way out that skips it, so a refused value can stay behind until the field is passed
// again.
TEST_F(NetPayForm, ARefusedValueIsTestedAgainWhenPassedUntouched) {
    enter(8);
    entry("7");       // refused
    keys({key::Up});  // leaves it stored
    enter();          // Altersentlastung again, then back in the class field
    enter();          // untouched: the stored 7 is refused once more
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(p.pcase.tax_class, 7);
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(p.screen.cursor_row(), 12);
}

// Tables 2 and 3 open a count field beside the table on row 4, with its input at column 35. The
// case data stays in p between the openings, so each part goes on with the table and the count of
// the part before.
TEST_F(NetPayForm, DayAndWeekTablesAskForTheCount) {
    entry("2");
    enter();  // count 0 becomes 1
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(p.pcase.period_count, 1);
    EXPECT_EQ(row(4, 27, 12), "  Tage <  1>");
    EXPECT_EQ(p.screen.cursor_row(), 5);

    // Up from the table kind goes to the count.
    enter(2);
    keys({key::Up});
    entry("14");
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(p.pcase.period_count, 14);
    EXPECT_EQ(row(4, 27, 12), "  Tage < 14>");
    EXPECT_EQ(p.screen.cursor_row(), 5);

    // Entering the table field blanks the label until the table is accepted.
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(row(4, 27, 12), "            ");
    entry("3");
    EXPECT_TRUE(open(kGrossToNet).waiting);
    // Table 3 swaps the label but keeps the 14 entered for days. The cursor now waits in the count
    // field, since no Enter was queued for it.
    EXPECT_EQ(row(4, 27, 12), "Wochen < 14>");
    EXPECT_EQ(p.screen.cursor_row(), 4);
    EXPECT_EQ(p.screen.cursor_col(), 35);

    // The month table: no label, the count keeps its value.
    entry("1");
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(row(4, 27, 12), "            ");
    // The count is kept though hidden, so it is there again if a day or week table is chosen
    // later.
    EXPECT_EQ(p.pcase.period_count, 14);
    EXPECT_EQ(p.screen.cursor_row(), 5);
}

TEST_F(NetPayForm, UpMovesToThePreviousFieldAndStaysInTheFirst) {
    struct Case { int enters; int ups; int row; };
    const Case cases[] = {
        {0, 1, 4},   // the first field keeps the cursor
        {1, 1, 4},   // table kind -> table (month: no count)
        {5, 2, 7},
        {15, 1, 18}, // deduction -> insurable wage
    };
    // From Enter 5, row 9, two Ups lead to row 7; from Enter 15, row 19, one leads to row 18. Up
    // in the first field is ignored without a beep, which the count after the loop confirms.
    for (const Case& c : cases) {
        enter(c.enters);
        for (int i = 0; i < c.ups; ++i) con.push(key::Up);
        EXPECT_TRUE(open(kGrossToNet).waiting);
        EXPECT_EQ(p.screen.cursor_row(), c.row) << c.enters << " Enter, " << c.ups << " Up";
        EXPECT_EQ(p.screen.cursor_col(), 23);
    }
    EXPECT_EQ(con.beeps(), 0);
}

// A negative amount is set to zero and accepted without a beep, unlike the choices, which are
// refused. The old allowance of 50 shows that zero was really stored and not just left from the
// default.
TEST_F(NetPayForm, NegativeAllowancesBecomeZero) {
    p.pcase.tax_free_allowance = 50;
    enter(10);
    entry("-100");
    entry("-5");
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(p.pcase.tax_free_allowance, 0);
    EXPECT_EQ(p.pcase.pension_payments, 0);
    EXPECT_EQ(row(14, 23, 12), "       0.00>");
    EXPECT_EQ(row(15, 23, 12), "       0.00>");
    EXPECT_EQ(con.beeps(), 0);
}

// Enter without typing copies the wage from the field above: gross to taxable, taxable to
// insurable. Down leaves the field with its old value, and a typed number wins over both. The
// unusual starting values 111 and 222 tell a copied wage from a kept one.
TEST_F(NetPayForm, TakeOverOfTheTaxableAndInsurableWage) {
    p.pcase.taxable_wage = 111;
    p.pcase.insurable_wage = 222;
    enter(12);
    entry("4000");
    enter();                  // untouched Enter: the gross wage
    keys({key::Down});        // the down arrow keeps the old value
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(p.pcase.taxable_wage, 4000);
    EXPECT_EQ(p.pcase.insurable_wage, 222);
    EXPECT_EQ(row(17, 24, 10), "   4000.00");
    EXPECT_EQ(row(18, 24, 10), "    222.00");
    EXPECT_EQ(p.screen.cursor_row(), 19);

    // Resuming at the wage field: a typed taxable wage, then Enter copies it over.
    enter();
    entry("3500");
    enter();
    EXPECT_TRUE(run(ui::Entry::NetPayNextCase).waiting);
    EXPECT_EQ(p.pcase.taxable_wage, 3500);
    // The insurable wage follows the taxable 3500, not the gross 4000 that is still stored.
    EXPECT_EQ(p.pcase.insurable_wage, 3500);
    EXPECT_EQ(row(18, 24, 10), "   3500.00");
}

// In this direction the taxable and the insurable wage are not asked for: the cursor goes from row
// 16 to row 19 and back without stopping. Their cells show "entfällt" once the wage is left.
TEST_F(NetPayForm, NetToGrossSkipsBothWagesBothWays) {
    p.pcase.taxable_wage = 111;
    enter(12);
    entry("2000");
    EXPECT_TRUE(open(kNetToGross).waiting);
    EXPECT_EQ(p.screen.cursor_row(), 19);
    EXPECT_EQ(row(17, 23, 11), "  entfällt ");
    EXPECT_EQ(row(18, 23, 11), "  entfällt ");
    // Just the display is replaced; the stored wage is untouched and would show again in the other
    // direction.
    EXPECT_EQ(p.pcase.taxable_wage, 111);
    // gross_wage holds whatever was entered in row 16, here the net wage.
    EXPECT_EQ(p.pcase.gross_wage, 2000);

    keys({key::Enter, key::Up});  // from the wage field to the deduction and back
    EXPECT_TRUE(run(ui::Entry::NetPayNextCase).waiting);
    EXPECT_EQ(p.screen.cursor_row(), 16);
}

// Esc throws to the menu. Values confirmed with Enter before it stay in the case, while the 2
// typed for the child allowances without Enter is dropped.
TEST_F(NetPayForm, EscLeavesForTheMenuKeepingConfirmedValues) {
    enter(8);
    entry("3");
    con.type("2");
    keys({key::Esc});
    const auto r = open(kGrossToNet);
    EXPECT_TRUE(r.resumed);
    EXPECT_EQ(r.entry, ui::Entry::MainMenuEntry);
    EXPECT_EQ(p.pcase.tax_class, 3);
    EXPECT_EQ(p.pcase.child_allowances, 0);

    // Opening the form anew doesn't reset the case, so the confirmed tax class is shown at once.
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(row(12, 3, 23), "Steuerklasse...... < 3>");
}

// ---- The form drawn from its state alone ---------------------------------------------

using NetPayFormLayout = LayoutScreen;

// The layout screen starts filled with '#', so a cell the drawing left alone can be told from one
// it wrote a blank to.
const std::string kUntouchedRow(80, '#');

// Draws straight into a screen, with no keys and no program, from the colours, a case and the
// master data. Rows 1 and 22 to 25 are outside the form and must keep their '#'.
TEST_F(NetPayFormLayout, TheEmptyForm) {
    const payroll::PayrollCase c;
    const payroll::MasterData m;
    netpay_screens::draw_net_pay_form(s, {colours, c, m});
    for (int r : {1, 22, 23, 24, 25}) EXPECT_EQ(row(r), kUntouchedRow) << "row " << r;
    EXPECT_EQ(row(2), "#" + std::string(17, ' ') + "N E T T O L O H N B E R E C H N U N G   '95" + std::string(18, ' ') + "#");
    EXPECT_EQ(paint(2), "#" + std::string(17, 'T') + std::string(43, 'I') + std::string(18, 'T') + "#");
    EXPECT_EQ(row(3), "╠" + bars(37) + "╤" + bars(40) + "╣");
    EXPECT_EQ(paint(3), std::string(80, 'T'));
    for (int r = 4; r <= 19; ++r) {
        // The frame's sides are the menu's, but for the row the title bar's rule replaced.
        const std::string side = r == 4 ? "║" : "#";
        EXPECT_EQ(row(r), side + " " + kFormRows[r - 4] + std::string(40, ' ') + side) << "row " << r;
        EXPECT_EQ(paint(r, 2, 78), std::string(78, 'T')) << "row " << r;
    }
    EXPECT_EQ(row(20), std::string(38, '#') + "╧" + std::string(41, '#'));
    // The hint line is cleared but left without a help text; that comes when a field is entered.
    EXPECT_EQ(row(21), "#" + std::string(78, ' ') + "#");
    EXPECT_EQ(paint(21), "#" + std::string(78, 'T') + "#");
    // Where the first field's editor takes over.
    EXPECT_EQ(s.cursor_row(), 19);
    // The deduction's value ends in column 33, so the cursor is left on the closing bracket behind
    // it.
    EXPECT_EQ(s.cursor_col(), 34);
    EXPECT_EQ(s.colour(), colours.TextColour);
}

TEST_F(NetPayFormLayout, AFilledFormNetToGross) {
    // Nearly every field differs from its default and the amounts differ from one another, so a
    // value drawn in the wrong row or not taken from the case is noticed.
    const payroll::PayrollCase c{.direction = kNetToGross, .pay_period_table = 2, .period_count = 5,
                                 .table_kind = 2, .fund_choice = 3, .pension_insured = 0,
                                 .unemployment_insured = 0, .care_insured = 0, .church_taxable = 0,
                                 .age_relief = 1, .tax_class = 3, .child_allowances = 1.5,
                                 .tax_free_allowance = 12.34, .pension_payments = 5, .gross_wage = 150,
                                 .taxable_wage = 111, .insurable_wage = 222, .deduction_or_addition = -50};
    const payroll::MasterData m;
    netpay_screens::draw_net_pay_form(s, {colours, c, m});
    EXPECT_EQ(row(2, 19, 43), "N E T T O       ──>     B R U T T O   '95  ");
    EXPECT_EQ(paint(2, 19, 43), std::string(43, 'I'));
    const char* const rows[16] = {
        "Steuertabelle..... < 2>   Tage <  5>│",
        "Tabellenart....... < 2>             │",
        "Krankenkasse...... < 3>             │",
        "Rentenversich.pfl. < 0>             │",
        "Arb.l.versich.pfl. < 0>             │",
        "Pflegeversich.pfl. < 0>             │",
        "Kirchensteuerpfl.. < 0>             │",
        "Altersentl.betrag. < 1>             │",
        "Steuerklasse...... < 3>             │",
        "Kinderfreibeträge. <  1.5>          │",
        "Freibetrag........ <      12.34>    │",
        "Versorgungsbezüge. <       5.00>    │",
        "NETTOLOHN......... <     150.00>    │",
        "Steuerpflichtig... <     111.00>    │",  // "entfällt" comes when the wage is left
        "Sozialvers.pfl.... <     222.00>    │",
        "Abzug/Zuzahlung... <     -50.00>    │",
    };
    for (int r = 4; r <= 19; ++r) {
        EXPECT_EQ(row(r, 3, 37), rows[r - 4]) << "row " << r;
        EXPECT_EQ(paint(r, 2, 78), std::string(78, 'T')) << "row " << r;
    }
    // The count's value is the last one drawn.
    EXPECT_EQ(s.cursor_row(), 4);
    // The count takes columns 35 to 37, so the cursor stops in 38. It is drawn after the sixteen
    // rows, although it stands in the first of them.
    EXPECT_EQ(s.cursor_col(), 38);
}

// Tables 2 and 3 show the count with their own unit. The screen is not cleared between the cases,
// so table 4, drawn right after the weeks, also shows that drawing the form erases an old label
// and count.
TEST_F(NetPayFormLayout, TheCountStandsBesideTheDayAndWeekTablesOnly) {
    struct Case { double table; const char* shown; };
    const Case cases[] = {
        {0, "Steuertabelle..... < 0>             "}, {1, "Steuertabelle..... < 1>             "},
        {2, "Steuertabelle..... < 2>   Tage < 12>"}, {3, "Steuertabelle..... < 3> Wochen < 12>"},
        {4, "Steuertabelle..... < 4>             "},
    };
    for (const Case& k : cases) {
        payroll::PayrollCase c;
        c.pay_period_table = k.table;
        c.period_count = 12;
        const payroll::MasterData m;
        netpay_screens::draw_net_pay_form(s, {colours, c, m});
        EXPECT_EQ(row(4, 3, 36), k.shown) << "table " << k.table;
    }
}

// After the pension comparison the form's labels and values are drawn again, and nothing else.
TEST_F(NetPayFormLayout, TheFieldsAloneOverTheFrame) {
    // Calls the part that writes labels, brackets and values without the title, the rules, the
    // hint line or the blanks around them.
    payroll::PayrollCase c;
    c.direction = kNetToGross;
    c.tax_class = 1;
    c.gross_wage = 4000;
    const payroll::MasterData m;
    netpay_screens::draw_net_pay_fields(s, {colours, c, m});
    for (int r : {1, 2, 3, 20, 21}) EXPECT_EQ(row(r), kUntouchedRow) << "row " << r;
    // 2 + 23 + 55 = 80: the row is written up to its closing bracket in column 25. With the month
    // table the cells of the count aren't touched, not even to blank them.
    EXPECT_EQ(row(4), "##Steuertabelle..... < 1>" + std::string(55, '#'));
    EXPECT_EQ(row(12), "##Steuerklasse...... < 1>" + std::string(55, '#'));
    // The label follows the direction here as well, and the wage row ends at column 34 because its
    // field is wider.
    EXPECT_EQ(row(16), "##NETTOLOHN......... <    4000.00>" + std::string(46, '#'));
    EXPECT_EQ(paint(16), "##" + std::string(32, 'T') + std::string(46, '#'));
}

}  // namespace
