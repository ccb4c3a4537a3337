// The result screen, its key dialogue, the result sheet and the printer faults on the way.
#include <gtest/gtest.h>

#include <vector>

#include "netpay_screens/result_screen.h"
#include "netpay/text.h"
#include "cp437/cp437.h"
#include "printer/printer_codes.h"
#include "netpay_support.h"

namespace {

using ResultScreen = NetPayScreen;

// Compared whole, so the blanks count: the text is 76 characters, the full width of the hint line
// from column 3 to 78, with a blank at the end.
const std::string kGrossKeyLine =
    "ESC = Hauptmenü  <D> = Drucken  <V> = Direktvers.   <──┘ Nächste Berechnung ";
// Without <V>, because the key dialogue passes over V when the case runs net to gross. The wider
// gaps bring it to the same 76 characters.
const std::string kNetKeyLine =
    "ESC ==> Hauptmenü           <D> = Drucken           <──┘ Nächste Berechnung ";

// The bytes of a printout: CP437 lines with CR LF.
std::string printout(const std::vector<std::string>& utf8_lines) {
    // Every line gets its CR LF, the empty ones and the last one too, so {"", "a"} gives
    // "\r\na\r\n". The expected texts can therefore stay in UTF-8 while the comparison is made on
    // the bytes sent.
    std::string out;
    for (const std::string& l : utf8_lines) out += cp437::from_utf8(l) + "\r\n";
    return out;
}

// The lines of a printout, in UTF-8.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> out;
    for (const std::string& l : crlf_lines(bytes)) out.push_back(cp437::to_utf8(l));
    return out;
}

// Lines 7 to 21 of the sheet of the 4000 DM case.
const std::vector<std::string> kCase4000Body = {
    "Steuertabelle    : Monat '95            Bruttoarbeitslohn..........    4000.00",
    "Tabellenart      : allgemeine           - Lohnsteuer...............     720.50",
    "Krankenkasse     : AOK                  - Solidaritätszuschlag.....      54.03",
    "Rentenversich.   : ja                   - Kirchensteuer............      64.84",
    "Arbl.versicherung: ja                   - Krankenversicherung......     268.00",
    "Pflegeversich.   : ja                   - Rentenversicherung.......     372.00",
    "Kirchensteuer    : ja                   - Arbeitslosenversicherung.     130.00",
    "                                        - Pflegeversicherung.......      20.00",
    "Steuerklasse     : 1                    - Arbeitskammer............       6.00",
    "Kinderfreibeträge: 0                                                ──────────",
    "Steuerfreibetrag : 0                      NETTOLOHN                    2364.63",
    "                                        + Abzug/Zuzahlung..........       0.00",
    "Steuerpflichtig  :    4000.00                                       ──────────",
    "Sozialver.pfl.   :    4000.00             AUSZAHLUNG                   2364.63",
    "                                                                    ==========",
};

// Six lines stand before the body: reset, two blanks, underline on, the heading, underline off.
// With the 15 lines of the body and two blanks at the end that makes 23, the number the size
// checks and the last printer fault rely on. The heading is passed in UTF-8, since printout()
// converts it.
std::vector<std::string> epson_sheet(const std::string& heading) {
    std::vector<std::string> lines = {"\x1b@", "", "", "\x1b-1", heading, "\x1b-0"};
    lines.insert(lines.end(), kCase4000Body.begin(), kCase4000Body.end());
    lines.push_back("");
    lines.push_back("");  // no page eject on a dot-matrix printer
    return lines;
}

TEST_F(ResultScreen, GrossToNetFillsTheRightHalfInTheTitleColour) {
    // The keys must be queued before open(), which returns only when the dialogue ends or asks for
    // a key that isn't there. Here the script runs out in the key dialogue, hence waiting.
    case_4000();
    EXPECT_TRUE(open(kGrossToNet).waiting);
    const char* const right[15] = {
        "Bruttoarbeitslohn..........    4000.00", "- Lohnsteuer...............     720.50",
        "- Solidaritätszuschlag.....      54.03", "- Kirchensteuer............      64.84",
        "- Krankenversicherung......     268.00", "- Rentenversicherung.......     372.00",
        "- Arbeitslosenversicherung.     130.00", "- Pflegeversicherung.......      20.00",
        "- Arbeitskammer............       6.00", "                            ──────────",
        "  NETTOLOHN                    2364.63", "+ Abzug/Zuzahlung..........       0.00",
        "                            ──────────", "  AUSZAHLUNG                   2364.63",
        "                            ==========",
    };
    // Columns 41 to 78 are the result half. Its rows match the right half of the sheet's body:
    // screen row r is sheet element r + 2, so NETTOLOHN in row 14 is element 16. The figures add
    // up: 4000.00 less deductions of 1635.37 leaves 2364.63.
    for (int r = 4; r <= 18; ++r) EXPECT_EQ(row(r, 41, 38), right[r - 4]) << "row " << r;
    // Samples only: both ends of the first row, the N of NETTOLOHN and the first character of the
    // double rule.
    for (auto [r, c] : {std::pair{4, 41}, {4, 78}, {14, 43}, {18, 69}})
        EXPECT_EQ(p.screen.colour_at(r, c), p.colours.TitleColour) << r << "," << c;
    EXPECT_EQ(row(16, 24, 10), "   4000.00");  // the form stays
    EXPECT_EQ(hint(), kGrossKeyLine);
    EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
    EXPECT_EQ(p.screen.cursor_row(), 21);
    EXPECT_EQ(p.screen.cursor_col(), 78);
    EXPECT_TRUE(p.screen.video().cursor_visible);
}

// Enters at the key prompt directly, without filling in the form, as only the direction and the
// keys decide where the dialogue goes next.
TEST_F(ResultScreen, KeyDialogue) {
    struct Case { payroll::Direction direction; std::vector<int> keys; ui::Entry next; };
    // The last key of each script is the one that must end the dialogue. Those before it must be
    // passed over: had V counted net to gross, the entry would be PensionComparison instead of
    // NetPayNextCase.
    const Case cases[] = {
        {kGrossToNet, {key::Enter}, ui::Entry::NetPayNextCase},
        {kGrossToNet, {key::Esc}, ui::Entry::MainMenuEntry},
        {kGrossToNet, {'v'}, ui::Entry::PensionComparison},
        {kGrossToNet, {'x', key::Up, key::F3, 'V'}, ui::Entry::PensionComparison},
        {kNetToGross, {'V', 'v', key::Enter}, ui::Entry::NetPayNextCase},  // no comparison net to gross
    };
    for (const Case& c : cases) {
        p.pcase.direction = c.direction;
        con.push(c.keys);
        const auto r = run(ui::Entry::ResultKeyPrompt);
        // Neither flag set means that run_net_pay returned an entry itself, without running out of
        // keys and without a ResumeAt.
        EXPECT_FALSE(r.waiting || r.resumed);
        EXPECT_EQ(r.entry, c.next) << (c.direction == kGrossToNet ? "gross to net " : "net to gross ") << c.keys.front();
        EXPECT_EQ(hint(), c.direction == kGrossToNet ? kGrossKeyLine : kNetKeyLine);
    }
    // Checked after all the cases: keys without a meaning here are ignored silently.
    EXPECT_EQ(con.beeps(), 0);
}

TEST_F(ResultScreen, PrintsTheSheetAndOffersTheHeadingAgain) {
    EXPECT_EQ(p.printer_codes.PrinterReset, "\x1b@");  // printer type 1 from Stamm.dat
    case_4000();
    // Read by the key dialogue once the form's keys are used up. It opens the heading field, which
    // then takes the text and prints on Enter.
    con.push('D');
    entry("Muster");
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), printout(epson_sheet("Muster")));
    EXPECT_EQ(p.print_heading, "Muster");
    EXPECT_EQ(hint(), kGrossKeyLine);  // back in the key dialogue

    // The heading is offered again; untouched, the same sheet follows.
    con.push('d');
    // With 'd' as the only key, the script ends inside the heading field, so the offered heading
    // can be read from the screen before anything is printed.
    EXPECT_TRUE(run(ui::Entry::ResultKeyPrompt).waiting);
    // The field between the brackets is 47 characters wide, 6 for the name and 41 blanks, and
    // starts in column 17. With the label and the 15 blanks behind it, that fills the 77 columns
    // read.
    EXPECT_EQ(row(21, 3, 77), "Überschrift: <Muster" + std::string(41, ' ') + ">" + std::string(15, ' '));
    // The run above was broken off in the field, so the dialogue starts afresh and needs its 'd'
    // again.
    con.push({'d', key::Enter});
    EXPECT_TRUE(run(ui::Entry::ResultKeyPrompt).waiting);
    const std::vector<std::string> one = epson_sheet("Muster");
    std::vector<std::string> two = one;
    // A second printout is appended to the port's file, so both sheets must be there, 46 lines in
    // all.
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), printout(two));
}

TEST_F(ResultScreen, UpInTheHeadingReturnsToTheFormWithoutPrinting) {
    p.print_heading = "Alt";
    con.push({'D', key::Up});
    auto r = run(ui::Entry::ResultKeyPrompt);
    EXPECT_EQ(r.entry, ui::Entry::NetPayNextCase);
    EXPECT_EQ(p.print_heading, "Alt");

    con.push('D');
    con.type("Neu");
    // The Lefts take the cursor back over the three typed letters before Up leaves the field. The
    // whole text must be kept, not just what stands before the cursor.
    con.push({key::Left, key::Left, key::Left, key::Up});  // changed, then up
    r = run(ui::Entry::ResultKeyPrompt);
    EXPECT_EQ(r.entry, ui::Entry::NetPayNextCase);
    EXPECT_EQ(p.print_heading, "Neu");
    EXPECT_EQ(row(21, 17, 4), "Neu ");
    // Holds for both runs: leaving by Up must not even create the port's file.
    EXPECT_FALSE(std::filesystem::exists(dir / "LPT1.PRN"));
}

// Calls result_sheet directly, without a screen or a port. The amounts are set by hand because the
// sheet only prints them. Insurances and church tax liability not set here keep their defaults,
// which print as "ja".
TEST(ResultSheet, LaserPrinterSheetOfAWeeklyCase) {
    payroll::PayrollCase c;
    c.pay_period_table = 3;
    c.period_count = 2;
    c.table_kind = 2;
    // Choice 0 leaves the Krankenkasse text blank, although the master data below has five names.
    c.fund_choice = 0;
    c.pension_insured = 0;
    c.care_insured = 0;
    c.tax_class = 3;
    c.child_allowances = 1.5;
    c.tax_free_allowance = 100.5;
    c.gross_wage = 1500;
    // Differs from the gross wage on purpose, so that a sheet printing the gross in these two
    // lines would be noticed.
    c.taxable_wage = c.insurable_wage = 1234.5;
    // A deduction is negative and is added to the net: 1334.63 - 200.00 = 1134.63.
    c.deduction_or_addition = -200;
    c.wage_tax = 12.34;
    c.solidarity_surcharge = 0.92;
    c.church_tax = 1.11;
    c.health_contribution = 100;
    c.unemployment_contribution = 48.75;
    c.chamber_contribution = 2.25;
    c.net_wage = 1334.63;
    c.payout = 1134.63;
    payroll::MasterData m;
    m.fund_name = {"AOK", "BKK", "IKK", "DAK", "BEK"};
    PrinterCodes codes;
    SetPrinterCodes(codes, 4);

    std::string bytes;
    // The sheet's lines come in CP437 and without line ends, and the heading goes in as CP437 too,
    // \x84 being the ä.
    for (const std::string& l : netpay::result_sheet(c, m, codes, "Lohnabrechnung M\x84rz")) bytes += l + "\r\n";
    // Again 23 lines, but the last is a form feed where the dot-matrix sheet has a blank one.
    // "\x1b" "E" is written in two parts because E is a hex digit and would otherwise be read into
    // the escape.
    EXPECT_EQ(bytes, printout({
        "\x1b" "E", "", "\x1b(s14H", "\x1b&d0D", "Lohnabrechnung März", "\x1b&d@",
        "Steuertabelle    : Wochen '95 ( 2 )     Bruttoarbeitslohn..........    1500.00",
        "Tabellenart      : besondere            - Lohnsteuer...............      12.34",
        "Krankenkasse     :                      - Solidaritätszuschlag.....       0.92",
        "Rentenversich.   : nein                 - Kirchensteuer............       1.11",
        "Arbl.versicherung: ja                   - Krankenversicherung......     100.00",
        "Pflegeversich.   : nein                 - Rentenversicherung.......       0.00",
        "Kirchensteuer    : ja                   - Arbeitslosenversicherung.      48.75",
        "                                        - Pflegeversicherung.......       0.00",
        "Steuerklasse     : 3                    - Arbeitskammer............       2.25",
        "Kinderfreibeträge: 1.5                                              ──────────",
        "Steuerfreibetrag : 100.5                  NETTOLOHN                    1334.63",
        "                                        + Abzug/Zuzahlung..........    -200.00",
        "Steuerpflichtig  :    1234.50                                       ──────────",
        "Sozialver.pfl.   :    1234.50             AUSZAHLUNG                   1134.63",
        "                                                                    ==========",
        "", "\x0c"}));
}

TEST(ResultSheet, PayPeriodAndTableTexts) {
    struct Case { double table, count, kind; const char* line7, *line8; };
    // A period count shows in brackets, a count of 0 shows none. Table 0 and the kinds 3 and 4
    // have no text, and only their labels remain.
    const Case cases[] = {
        {2, 5, 1, "Steuertabelle    : Tage '95 ( 5 )", "Tabellenart      : allgemeine"},
        {4, 0, 3, "Steuertabelle    : Jahr '95 ", "Tabellenart      : "},
        {0, 0, 4, "Steuertabelle    : ", "Tabellenart      : "},
    };
    PrinterCodes codes;
    for (const Case& k : cases) {
        payroll::PayrollCase c;
        c.pay_period_table = k.table;
        c.period_count = k.count;
        c.table_kind = k.kind;
        const auto sheet = netpay::result_sheet(c, payroll::MasterData{}, codes, "");
        // The first 40 characters are the left half of the line. padded() fills the expected text
        // to that width, so stray characters behind it would fail too.
        EXPECT_EQ(sheet[6].substr(0, 40), netpay::padded(k.line7, 40)) << k.table;
        EXPECT_EQ(sheet[7].substr(0, 40), netpay::padded(k.line8, 40)) << k.kind;
    }
}

TEST_F(ResultScreen, NetToGrossDrawsEveryTrialAndPrintsTheFoundGross) {
    enter(8);
    entry("1");
    enter(3);
    entry("2000");
    // A single Enter after the wage, where gross to net takes three: the two wage fields are not
    // asked for in this direction.
    enter();
    con.push('D');
    enter();
    EXPECT_TRUE(open(kNetToGross).waiting);

    // RecordingConsole notes each display made without waiting for a key, which during a search
    // means the trials. ASSERT, because front() and back() need at least one.
    ASSERT_EQ(con.shown.size(), 20u);  // one drawing per trial
    EXPECT_EQ(con.shown.front().gross, "   3000.00");
    EXPECT_EQ(con.shown.back().gross, "   3236.20");
    // 31 + 13 + 32 = 76 characters: the notice covers the whole hint line during every trial.
    for (const auto& s : con.shown)
        EXPECT_EQ(cp437::to_utf8(s.hint), std::string(31, ' ') + "Berechnung..." + std::string(32, ' '));
    EXPECT_EQ(hint(), kNetKeyLine);
    EXPECT_EQ(row(4, 69, 10), "   3236.20");
    EXPECT_EQ(row(16, 24, 10), "   2000.00");  // the form shows the wanted net
    // The search must not write its result back into the case: gross_wage still holds the wanted
    // net, and the found 3236.20 appears only in the results.
    EXPECT_EQ(p.pcase.gross_wage, 2000);

    const auto sheet = lines_of(read_file(dir / "LPT1.PRN"));
    ASSERT_EQ(sheet.size(), 23u);
    EXPECT_EQ(sheet[6], "Steuertabelle    : Monat '95            Bruttoarbeitslohn..........    3236.20");
    EXPECT_EQ(sheet[16], "Steuerfreibetrag : 0                      NETTOLOHN                    2000.00");
    EXPECT_EQ(sheet[18], "Steuerpflichtig  :    3236.20                                       ──────────");
    EXPECT_EQ(sheet[19], "Sozialver.pfl.   :    3236.20             AUSZAHLUNG                   2000.00");
}

TEST_F(ResultScreen, ASearchWithoutMatchSaysSoAndReturnsToTheWageField) {
    enter(8);
    entry("1");
    enter(3);
    entry("-100");
    enter();
    con.push('x');  // any key after the message
    const auto r = open(kNetToGross);
    EXPECT_FALSE(r.waiting || r.resumed);
    EXPECT_EQ(r.entry, ui::Entry::NetPayNextCase);
    EXPECT_EQ(hint(), " Kein Bruttolohn gefunden, der diesen Nettolohn ergibt - bitte Taste drücken");
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(p.pcase.gross_wage, -100);  // the form keeps the entered net

    EXPECT_TRUE(run(ui::Entry::NetPayNextCase).waiting);
    // Row 16 is the wage field, so the next case starts where the net can be corrected.
    EXPECT_EQ(p.screen.cursor_row(), 16);
}

// An AUSZAHLUNG of ten million or more fills its field with stars on screen and keeps the
// frame; the next case's figure covers the stars whole. The sheet keeps the full figure.
TEST_F(ResultScreen, AnAmountTooWideForItsFieldStaysInsideIt) {
    enter(8);
    entry("1");
    enter(3);
    entry("9999999.99");
    // Takes over both wages. The next entry is then the addition, which lifts the payout above ten
    // million.
    enter(2);
    entry("9999999.99");
    keys({'D', key::Enter, key::Enter});
    const auto first = open(kGrossToNet);
    EXPECT_EQ(first.entry, ui::Entry::NetPayNextCase);
    // Columns 79 and 80, just right of the result half. Row 4 serves as the pattern because its
    // amount fits: 9999999.99 has exactly the ten characters of columns 69 to 78.
    const std::string frame = row(4, 79, 2);
    EXPECT_EQ(row(17, 43, 38), "AUSZAHLUNG                **********" + frame);
    EXPECT_EQ(row(4, 69, 12), "9999999.99" + frame);
    const auto sheet = lines_of(read_file(dir / "LPT1.PRN"));
    ASSERT_EQ(sheet.size(), 23u);
    // 13826606.59 has eleven characters. The sheet puts a % before it and prints it in full, where
    // the screen shows stars.
    EXPECT_NE(sheet[19].find("AUSZAHLUNG                %13826606.59"), std::string::npos) << sheet[19];

    // The next case begins in the wage field and keeps the entries above it. The payout becomes
    // 2364.63 + 5.00 = 2369.63, three characters shorter than the stars it must cover.
    entry("4000");
    enter(2);
    entry("5");
    EXPECT_TRUE(run(ui::Entry::NetPayNextCase).waiting);
    EXPECT_EQ(row(17, 43, 38), "AUSZAHLUNG                   2369.63" + frame);
    for (int r = 4; r <= 18; ++r) EXPECT_EQ(row(r, 79, 2), frame) << "row " << r;
}

// line counts the sheet's lines from 1 and names the one whose sending fails. message is only the
// start of the hint line.
struct Fault {
    int code;
    long line;
    ui::Entry then;
    const char* message;
};

TEST_F(ResultScreen, PrinterFaultsWhileTheSheetIsSent) {
    // Both outcomes are tried at the first line, in the middle and at the last of the 23 lines.
    // Code 24 leads to the main menu, 27 and 57 back to the key dialogue.
    const Fault faults[] = {
        {27, 1, ui::Entry::ResultKeyPrompt, " Kein Papier im Drucker !  "},
        {57, 12, ui::Entry::ResultKeyPrompt, " Bitte Gerät/Drucker überprüfen    "},
        {27, 23, ui::Entry::ResultKeyPrompt, " Kein Papier im Drucker !  "},
        {24, 1, ui::Entry::MainMenuEntry, " Überprüfen Sie bitte die Peripherie "},
        {24, 12, ui::Entry::MainMenuEntry, " Überprüfen Sie bitte die Peripherie "},
        {24, 23, ui::Entry::MainMenuEntry, " Überprüfen Sie bitte die Peripherie "},
    };
    const std::vector<std::string> full = epson_sheet("");
    for (const Fault& f : faults) {
        SCOPED_TRACE(testing::Message() << "code " << f.code << " at line " << f.line);
        // Printing appends, so the lines of the previous fault would otherwise stand before the
        // ones checked here.
        std::filesystem::remove(dir / "LPT1.PRN");
        // case_4000() takes most fields over with a bare Enter and so depends on the defaults. The
        // reset comes before open(), which sets the direction in the case.
        p.pcase = payroll::PayrollCase{};
        case_4000();
        con.push({'D', key::Enter, 'x'});  // print, heading untouched, key after the message
        p.printer.inject_fault(f.code, f.line);
        const auto r = open(kGrossToNet);
        // The error handler leaves by ResumeAt, so an ordinary return or a script that ran out
        // would mean the fault was never met.
        ASSERT_TRUE(r.resumed);
        EXPECT_EQ(r.entry, f.then);
        EXPECT_TRUE(hint().starts_with(f.message)) << hint();
        // The lines before the fault are on paper, and the port is closed (flushed).
        const std::vector<std::string> sent(full.begin(), full.begin() + (f.line - 1));
        EXPECT_EQ(read_file(dir / "LPT1.PRN"), printout(sent));

        // Where the dialogue goes on, it must be usable again: the key line replaces the message
        // and the results need no new calculation.
        if (f.then == ui::Entry::ResultKeyPrompt) {
            EXPECT_TRUE(run(ui::Entry::ResultKeyPrompt).waiting);
            EXPECT_EQ(hint(), kGrossKeyLine);
            EXPECT_EQ(row(14, 43, 36), "NETTOLOHN                    2364.63");  // still shown
        }
    }
}

}  // namespace
