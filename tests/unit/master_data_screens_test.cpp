/*
 * Drives the master data screens with scripted keys on a headless console and checks what lands on
 * the screen, in memory and in Stamm.dat. ScreensRun is the hub: it starts a fresh program over
 * the fixture's folder, plays one script and records how the run ended, and the tests then read
 * cells, cursor, beeps and settings from it. Scripts are built by concatenation, so a field added
 * to a page shifts the scripts that pass through that page. Stamm.dat outlives a run, which is why
 * some tests write it again before the next one.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "key_script.h"
#include "masterdata/master_data_screens.h"
#include "payroll/brixo95.h"
#include "payroll/payroll.h"
#include "platform/atomic_file.h"
#include "screen/flow.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// Leaving every field of a page untouched and going on with w.
const std::string kToPage2 = times(10, "{Enter}") + "w";
// The count of Enters must match page 2's six fields exactly. One too few leaves the w to be typed
// into the last field; one too many already turns the page, and the w lands in the first field of
// page 3.
const std::string kToPage3 = kToPage2 + times(6, "{Enter}") + "w";
// Page 3 has two fields, printer and monitor type; the w at its end brings up the save question
// instead of another page.
const std::string kToSave = kToPage3 + "{Enter}{Enter}w";

// One run of the screens on a fresh program over the fixture's folder.
struct ScreensRun {
    // Stays declared before p: members are built in declaration order, and p is given the console
    // in its constructor.
    HeadlessConsole con;
    program::Program p;
    std::optional<ui::Entry> entry;     // what the screens returned
    std::optional<ui::Entry> resumed;   // where they threw to
    bool waiting = false;           // still waiting for a key at the end of the script

    // A run ends in one of three ways, and just one of them is recorded: the screens return
    // (entry), they throw ResumeAt (resumed), or they ask for a key after the script is used up
    // (waiting). Other exceptions pass through to the test. The script is pushed after start-up
    // and the menu, so its first key goes to the screens.
    ScreensRun(const std::filesystem::path& dir, const std::string& script) : p(con, dir) {
        shell::start_up(p);
        shell::draw_main_menu(p);  // the frame and the colours, as the menu leaves them
        con.push(keys(script));
        try {
            entry = masterdata::run_master_data_screens(p);
        } catch (const KeyScriptEnded&) {
            waiting = true;
        } catch (const ui::ResumeAt& r) {
            resumed = r.entry;
        }
    }

    std::string text(int row, int col, int count) const { return p.screen.row_text(row, col, count); }
    // The length is counted in CP437 bytes, one per screen cell. In UTF-8 the ö of "höchstens" has
    // two bytes and a box line three, so the size of the literal itself would read too many cells.
    std::string text_at(int row, int col, const std::string& like) const {
        return text(row, col, static_cast<int>(cp437::from_utf8(like).size()));
    }
    // False for a run that returned or threw, even if the cursor was left on the cell asked for.
    bool cursor_at(int row, int col) const {
        return waiting && p.screen.cursor_row() == row && p.screen.cursor_col() == col &&
               p.screen.video().cursor_visible;
    }
};

using MasterDataScreens = HeadlessFixture;

// Rows and columns count from 1, as on the screen; the text is UTF-8 and may hold blanks to prove
// that something was erased.
struct Shown {
    int row, col;
    const char* text;
};

// Every page is reached with its fields untouched, so the values shown are those loaded from the
// fixture's Stamm.dat. The blank strings in the lists matter as much as the labels: they cover
// cells that the page before had filled.
TEST_F(MasterDataScreens, PagesShowTheirTextsValuesAndHints) {
    const struct {
        std::string script;
        int cursor_row, cursor_col;
        std::vector<Shown> shown;
    } pages[] = {
        {"", 11, 35,
         {{2, 22, "S T A M M D A T E N E R F A S S U N G"},
          {6, 19, "Krankenkassen"},
          {7, 19, "-------------"},
          {9, 19, "Nr.            Bezeichnung       Prozentsatz"},
          {10, 19, "--------------------------------------------"},
          {11, 19, "< 1>           <AOK      >          < 13.40>"},
          {15, 19, "< 5>           <BEK      >          < 13.50>"}}},
        {kToPage2, 7, 58,
         {{5, 13, "Pflegeversicherung"},
          {7, 13, "Prozentsatz der Pflegeversicherung          <  1.00>"},
          {11, 13, "Kirchensteuersatz in % der Lohnsteuer       <  9.00>"},
          {12, 13, "Pauschal-Kirchensteuersatz (Direktvers.)    <  7.00>"},
          {13, 19, "                                            "},  // page 1 is gone
          {16, 13, "Prozentsatz vom Bruttolohn                  <  0.15>"},
          {17, 13, "ab wieviel DM vom Bruttolohn             <  1000.00>"},
          {18, 13, "bis wieviel DM höchstens                 <    20.00>"}}},
        {kToPage3, 10, 45,
         {{5, 13, "Druckeranwahl"},
          {9, 13, "3 = HP-Laserjet"},
          {10, 13, "4 = HP-Laserjet 4L             < 1>"},
          {11, 13, "                                                    "},
          {16, 13, "1 = Schwarz/Weiß-Monitor"},
          {17, 13, "2 = Farb-Monitor               < 0>"}}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.script);
        ScreensRun r(dir, page.script);
        EXPECT_TRUE(r.cursor_at(page.cursor_row, page.cursor_col));
        for (const Shown& s : page.shown) EXPECT_EQ(r.text_at(s.row, s.col, s.text), s.text);
        const ui::Colours& c = r.p.colours;
        EXPECT_EQ(r.p.screen.colour_at(2, 22), c.TitleColour);
        // The title's 19 letters with blanks between them take 37 cells, columns 22 to 58, so this
        // and the check above cover both of its ends.
        EXPECT_EQ(r.p.screen.colour_at(2, 58), c.TitleColour);
        EXPECT_EQ(r.p.screen.colour_at(5, 13), c.TextColour);
        EXPECT_EQ(r.p.screen.colour_at(11, 56), c.TextColour);
        EXPECT_EQ(r.text(21, 3, 77), r.p.esc_hint);
        EXPECT_EQ(r.p.screen.colour_at(21, 3), c.HintColour);
        EXPECT_EQ(r.text(1, 1, 3), "╔══");  // the frame stays
    }
}

// After the last field a page waits at row 21, column 70 with the w/k hint. The save question
// waits at the same cell, so the cursor alone can't tell the two apart; the box and the single
// beep do.
TEST_F(MasterDataScreens, PageEndShowsTheWkHintAndTheSaveQuestionItsBox) {
    ScreensRun end(dir, times(10, "{Enter}"));
    EXPECT_TRUE(end.cursor_at(21, 70));
    EXPECT_EQ(end.text(21, 2, 77), end.p.wk_hint);
    EXPECT_EQ(end.p.screen.colour_at(21, 2), end.p.colours.HintColour);

    ScreensRun save(dir, kToSave);
    EXPECT_EQ(save.con.beeps(), 1);
    EXPECT_TRUE(save.cursor_at(21, 70));
    const char* const box[] = {
        "╓───────────────────────────────╖", "║     Stammdaten speichern ?    ║",
        "╟───────────────────────────────╢", "║       j(a)  oder  n(ein)      ║",
        "╙───────────────────────────────╜",
    };
    for (int i = 0; i < 5; ++i) {
        // The box is 33 cells wide and has a blank column on either side, hence 35 cells from
        // column 21. Those side columns are in the text colour, the box itself in the hint colour.
        EXPECT_EQ(save.text(13 + i, 21, 35), " " + std::string(box[i]) + " ");
        EXPECT_EQ(save.p.screen.colour_at(13 + i, 22), save.p.colours.HintColour);
        EXPECT_EQ(save.p.screen.colour_at(13 + i, 21), save.p.colours.TextColour);
    }
    EXPECT_EQ(save.text(18, 21, 35), std::string(35, ' '));
    EXPECT_EQ(save.text(17, 13, 8), "2 = Farb");  // left of the box page 3 stays
}

// Up in the first field of page 2 or 3 opens the page before at its first field, not at its end;
// on page 1 the cursor stays. At the end of page 1 or 2 the forward keys tried here turn the page,
// while page 3 ignores Enter and Down there, so that the save question isn't reached by running
// through the fields.
TEST_F(MasterDataScreens, MovesBetweenFieldsAndPages) {
    const std::string page1_end = times(10, "{Enter}");
    const std::string page2_end = kToPage2 + times(6, "{Enter}");
    const std::string page3_end = kToPage3 + "{Enter}{Enter}";
    const struct {
        std::string script;
        int row, col;  // where the cursor waits afterwards
        // Row 5, column 13 tells the pages apart: blank on page 1, "Pflegeversicherung" on page 2,
        // "Druckeranwahl" on page 3. Row 13, column 13 does the same for pages 2 and 3.
        Shown shown;   // a text that tells what is drawn
    } cases[] = {
        {"{Up}", 11, 35, {11, 35, "AOK"}},
        {"{Enter}{Enter}{Up}", 11, 56, {11, 56, " 13.40"}},
        {kToPage2 + "{Up}", 11, 35, {5, 13, "                  "}},
        {kToPage2 + "{Enter}{Enter}{Up}", 11, 58, {5, 13, "Pflegeversicherung"}},
        {kToPage3 + "{Up}", 7, 58, {13, 13, "           "}},
        {kToPage3 + "{Enter}{Up}", 10, 45, {13, 13, "Monitorwahl"}},
        // Page ends: unlisted keys (Esc too) are ignored; k, K and Up correct the page.
        {page1_end + "x{Esc}", 21, 70, {21, 19, "<w> = weiter"}},
        {page1_end + "k", 11, 35, {21, 3, " ESC  ==>  Hauptmenü"}},
        {page1_end + "{Up}", 11, 35, {9, 19, "Nr."}},
        {page1_end + "{Down}", 7, 58, {5, 13, "Pflegeversicherung"}},
        {page1_end + "W", 7, 58, {5, 13, "Pflegeversicherung"}},
        {page2_end + "K", 7, 58, {21, 3, " ESC  ==>  Hauptmenü"}},
        {page2_end + "{Enter}", 10, 45, {5, 13, "Druckeranwahl"}},
        {page3_end + "{Enter}{Down}k", 10, 45, {21, 19, "<w> = weiter"}},
        {page3_end + "{Enter}{Down}", 21, 70, {15, 30, "          "}},
        {page3_end + "{Up}", 10, 45, {10, 13, "4 = HP-Laserjet 4L"}},
        {kToSave + "x{Enter}{Esc}", 21, 70, {14, 22, "║     Stammdaten"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScreensRun r(dir, c.script);
        EXPECT_TRUE(r.cursor_at(c.row, c.col));
        EXPECT_EQ(r.text_at(c.shown.row, c.shown.col, c.shown.text), c.shown.text);
    }
}

// A refused choice beeps, blanks its cells and keeps the cursor in the field, so the script can't
// get past it without a valid number.
TEST_F(MasterDataScreens, PrinterAndMonitorTypesOutsideTheirChoicesAreEditedAgain) {
    ScreensRun refused(dir, kToPage3 + "5{Enter}");
    EXPECT_EQ(refused.con.beeps(), 1);
    EXPECT_EQ(refused.text(10, 43, 5), " <  >");
    EXPECT_TRUE(refused.cursor_at(10, 45));

    // The 5 is refused and the 4 taken for the printer; the 3 then goes to the monitor field and
    // is refused there, which makes two beeps.
    ScreensRun printer(dir, kToPage3 + "5{Enter}4{Enter}3{Enter}");
    EXPECT_EQ(printer.p.master.printer_type, 4);
    EXPECT_EQ(printer.text(10, 43, 5), " < 4>");
    EXPECT_EQ(printer.con.beeps(), 2);
    EXPECT_EQ(printer.text(17, 43, 5), " <  >");
    EXPECT_TRUE(printer.cursor_at(17, 45));

    ScreensRun monitor(dir, kToPage3 + "{Enter}2{Enter}");
    EXPECT_EQ(monitor.p.master.monitor_type, 2);
    EXPECT_EQ(monitor.text(17, 43, 5), " < 2>");
    EXPECT_EQ(monitor.con.beeps(), 0);
    EXPECT_TRUE(monitor.cursor_at(21, 70));

    // A type from the file outside the choices is refused even when left untouched.
    write_file(dir / "Stamm.dat", "\"A\",1,\"B\",2,\"C\",3,\"D\",4,\"E\",5,1\r\n9,7,.15,1000,20,7,0\r\n");
    // The file gives printer type 7. Enter without typing still tests the stored value, so the
    // monitor field is not reached.
    ScreensRun untouched(dir, kToPage3 + "{Enter}");
    EXPECT_EQ(untouched.con.beeps(), 1);
    EXPECT_TRUE(untouched.cursor_at(10, 45));
    EXPECT_EQ(untouched.text(10, 45, 2), "  ");
}

// A typed blank is stored as the byte 0xFF, not as 0x20. Each of the two double quotes beeps and
// is dropped, so B"K"K becomes BKK; names stand between double quotes in Stamm.dat.
TEST_F(MasterDataScreens, NamesKeepTypedBlanksAndRefuseDoubleQuotes) {
    ScreensRun r(dir, "Neue Kas{Enter}{Enter}B\"K\"K{Enter}");
    EXPECT_EQ(r.p.master.fund_name[0], "Neue\xffKas");
    EXPECT_EQ(r.p.master.fund_name[1], "BKK");
    EXPECT_EQ(r.con.beeps(), 2);
    EXPECT_EQ(r.text(12, 34, 11), "<BKK      >");
    EXPECT_TRUE(r.cursor_at(12, 56));
}

// A name longer than its field shows cut at the field's nine cells, with the rate and the
// frame intact; passing it untouched keeps it whole, editing it stores what was edited.
TEST_F(MasterDataScreens, LongNamesShowCutAtTheirFieldAndStayWholeUntilEdited) {
    const std::string name(255, 'N');
    std::string stamm = kShippedStamm;
    stamm.replace(stamm.find("AOK"), 3, name);
    stamm.replace(stamm.find("BKK"), 3, "Betriebskrankenkasse");
    write_file(dir / "Stamm.dat", stamm);
    // Two Enters pass fund 1. In fund 2 the cursor moves right twice and X overwrites the third of
    // the nine visible cells: "Betriebsk" becomes "BeXriebsk", and the rest of the long name is
    // gone once the field is confirmed.
    ScreensRun r(dir, "{Enter}{Enter}{Right}{Right}X{Enter}");
    ASSERT_TRUE(r.cursor_at(12, 56));
    EXPECT_EQ(r.text(11, 34, 11), "<NNNNNNNNN>");
    EXPECT_EQ(r.text(12, 34, 11), "<BeXriebsk>");
    EXPECT_EQ(r.text(13, 34, 11), "<IKK      >");
    EXPECT_EQ(r.text(11, 55, 8), "< 13.40>");
    EXPECT_EQ(r.p.master.fund_name[0], name);
    EXPECT_EQ(r.p.master.fund_name[1], "BeXriebsk");
}

// A new rate for fund 1, a two-word name for fund 2 and monitor type 1, then the end of page 3.
const std::string kEdits = "{Enter}14.5{Enter}BKK Ost{Enter}" + times(7, "{Enter}") + "w" +
                           times(6, "{Enter}") + "w" + "{Enter}1{Enter}";
// The shipped file with the three edits: 14.5 as fund 1's rate, the hard blank in fund 2's name
// and the last 1 for the monitor. Numbers are written without a leading zero, as in .15.
const std::string kEditedStamm =
    "\"AOK\",14.5,\"BKK\xffOst\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n"
    "9,7,.15,1000,20,1,1\r\n";

// A confirmed field changes the settings in memory at once, so the new rate holds after n and
// after Esc too. The answer to the save question decides about the file alone. The exits are typed
// at the end of page 3, where kEdits stops.
TEST_F(MasterDataScreens, EveryWayOutKeepsTheEditsButOnlyJWritesThem) {
    const struct {
        const char* exit;
        std::optional<ui::Entry> entry, resumed;
        bool written;
    } exits[] = {
        {"wj", ui::Entry::MainMenuTop, std::nullopt, true},
        {"wJ", ui::Entry::MainMenuTop, std::nullopt, true},
        {"wn", ui::Entry::MainMenuTop, std::nullopt, false},
        {"wN", ui::Entry::MainMenuTop, std::nullopt, false},
        {"k{Esc}", std::nullopt, ui::Entry::MainMenuEntry, false},
    };
    for (const auto& e : exits) {
        SCOPED_TRACE(e.exit);
        // The j cases leave the edited file behind; without this the cases after them would start
        // from it.
        write_file(dir / "Stamm.dat", kShippedStamm);
        ScreensRun r(dir, kEdits + e.exit);
        EXPECT_EQ(r.entry, e.entry);
        EXPECT_EQ(r.resumed, e.resumed);
        // No key may be left over, or the screens would have gone before the exit under test was
        // typed.
        EXPECT_EQ(r.con.keys_left(), 0u);
        EXPECT_EQ(read_file(dir / "Stamm.dat"), e.written ? kEditedStamm : kShippedStamm);

        // The next calculation uses the new rate: half of 14.5 % of 3000 DM.
        r.p.pcase.insurable_wage = 3000;
        r.p.pcase.fund_choice = 1;
        // Fund choice 1 picks fund_rate[0]: 3000 * 14.5 % = 435, and half of it is 217.5.
        payroll::social_insurance_step(r.p.pcase, r.p.master);
        EXPECT_EQ(r.p.pcase.health_contribution, 217.5);
        EXPECT_EQ(r.p.master.fund_name[1], "BKK\xffOst");

        // And the next menu comes in the monochrome colours.
        shell::draw_main_menu(r.p);
        EXPECT_EQ(r.p.colour_scheme, 1);
        EXPECT_EQ(r.p.screen.colour_at(1, 1), (ui::ColourPair{7, 0}));
        EXPECT_EQ(r.p.screen.colour_at(6, 30), (ui::ColourPair{0, 7}));
    }
}

// The second argument of inject_fault is how many attempts fail. After a failure the message waits
// for a key: Esc gives up and goes to the menu, another key tries again.
TEST_F(MasterDataScreens, AFailedSaveKeepsTheOldFileShowsTheMessageAndRetriesOnAKey) {
    atomic_file::inject_fault(70, 1);
    ScreensRun failing(dir, kEdits + "wj");
    EXPECT_TRUE(failing.waiting);
    EXPECT_EQ(failing.text(21, 3, 30), " Diskette ist schreibgeschützt");
    EXPECT_EQ(failing.p.screen.colour_at(21, 3), failing.p.colours.HintColour);
    EXPECT_EQ(read_file(dir / "Stamm.dat"), kShippedStamm);

    atomic_file::inject_fault(70, 2);
    // The first x answers the first failure and the second x the second; the third attempt
    // succeeds.
    ScreensRun retried(dir, kEdits + "wj" + "xx");  // two failures, each answered with a key
    EXPECT_EQ(retried.entry, ui::Entry::MainMenuTop);
    EXPECT_EQ(read_file(dir / "Stamm.dat"), kEditedStamm);

    // The retried run has written the edits, so the shipped file must be back before the next
    // check that a failure leaves it alone.
    write_file(dir / "Stamm.dat", kShippedStamm);
    atomic_file::inject_fault(61, 1);
    ScreensRun given_up(dir, kEdits + "wj{Esc}");
    EXPECT_EQ(given_up.text(21, 3, 30), " Diskette bzw. Festplatte voll");
    EXPECT_EQ(given_up.resumed, ui::Entry::MainMenuEntry);
    EXPECT_EQ(read_file(dir / "Stamm.dat"), kShippedStamm);
    EXPECT_EQ(given_up.p.master.fund_rate[0], 14.5);
}

}  // namespace

// Every value of the settings table, in its order, is one field of the screens: the k-th
// field edited shows the k-th value of Stamm.dat, and every label of the table stands on
// one of the pages.
TEST_F(MasterDataScreens, TheFieldsAreTheSettingsTablesValuesInItsOrder) {
    // A value of its own for each field (the choices within their lists).
    brixo95::Settings m;
    // The values differ so that a swapped field shows up: text number 0 is "N0", number 1 is 1.25,
    // and so on. A choice takes its minimum plus one, since a value outside its list would be
    // refused and stop the script. Quarters are exact in binary, so the way through the file can't
    // change them.
    for (std::size_t k = 0; k < brixo95::kSettingValues.size(); ++k) {
        const brixo95::SettingValue& v = brixo95::kSettingValues[k];
        if (std::string* text = brixo95::text_in(m, v)) *text = "N" + std::to_string(k);
        else if (v.field->choice) *brixo95::number_in(m, v) = v.field->choice->min + 1;
        else *brixo95::number_in(m, v) = static_cast<double>(k) + 0.25;
    }
    write_file(dir / "Stamm.dat", brixo95::settings_file_bytes(m));

    std::string script, pages;
    auto page_text = [](const ScreensRun& r) {
        std::string out;
        for (int row = 1; row <= 25; ++row) out += r.text(row, 1, 80) + "\n";
        return out;
    };
    // Each value gets a new run with a script one Enter longer than the last, so the cursor of
    // that run waits in the field to compare.
    for (const brixo95::SettingValue& v : brixo95::kSettingValues) {
        SCOPED_TRACE(std::string(v.field->name) + " " + std::to_string(v.fund));
        // Held by pointer so that a new run can take its place when the script had stopped at a
        // page's end.
        auto run = std::make_unique<ScreensRun>(dir, script);
        if (run->cursor_at(21, 70)) {  // the end of a page: on to the next
            script += "w";
            run = std::make_unique<ScreensRun>(dir, script);
        }
        const ScreensRun& r = *run;
        // Scripts otherwise end in "}", so a final w means a page was just turned; its text is
        // collected once.
        if (script.empty() || script.back() == 'w') pages += page_text(r);  // the first field of a page
        ASSERT_TRUE(r.waiting);
        const int row = r.p.screen.cursor_row(), col = r.p.screen.cursor_col();
        const std::string expected = v.field->is_text()
                                         ? *brixo95::text_in(m, v)
                                         : brixo95::trimmed(brixo95::mask(*brixo95::number_in(m, v),
                                                                          v.field->int_chars, v.field->decimals));
        // Masks are padded on the left and names on the right, so both sides are trimmed. The
        // brackets checked next pin the width of the field.
        EXPECT_EQ(brixo95::trimmed(r.text(row, col, v.field->entry.width)), expected);
        EXPECT_EQ(r.text(row, col - 1, 1), "<");
        EXPECT_EQ(r.text(row, col + v.field->entry.width, 1), ">");
        script += "{Enter}";
    }
    // After the last value the script must stand at a page's end; a field missing from the table
    // would hold the cursor instead.
    ScreensRun end(dir, script);
    EXPECT_TRUE(end.cursor_at(21, 70));
    for (const brixo95::SettingField& f : brixo95::setting_fields())
        EXPECT_NE(pages.find(f.label), std::string::npos) << f.label;
}

// Every number field takes its places before the point, and not one more: the rates two
// (the mask shows three), the Arbeitskammer's amounts five, the printer and monitor one.
TEST_F(MasterDataScreens, NumberFieldsTakeTheirPlacesBeforeThePoint) {
    // Looked up with at(), so a number field added to the table without an entry here makes the
    // test throw.
    const std::map<std::string, std::size_t> kPlaces = {
        {"fund_rate", 2},   {"care_rate", 2},         {"church_tax_rate", 2}, {"flat_church_tax_rate", 2},
        {"chamber_rate", 2}, {"chamber_threshold", 5}, {"chamber_max", 5},     {"printer_type", 1},
        {"monitor_type", 1},
    };
    const brixo95::Settings shipped = shipped_master_data();
    std::string script;
    for (const brixo95::SettingValue& v : brixo95::kSettingValues) {
        SCOPED_TRACE(std::string(v.field->name) + " " + std::to_string(v.fund));
        if (!v.field->is_text()) {
            const std::size_t places = kPlaces.at(v.field->name);
            const ScreensRun taken(dir, script + std::string(places, '1') + "{Enter}");
            EXPECT_EQ(*brixo95::number_in(taken.p.master, v), std::stod(std::string(places, '1')));
            // One digit too many refuses the entry as a whole. For a rate, "111" must leave the
            // shipped value; dropping the third digit would have stored 11.
            const ScreensRun refused(dir, script + std::string(places + 1, '1') + "{Enter}");
            EXPECT_EQ(*brixo95::number_in(refused.p.master, v), *brixo95::number_in(shipped, v));
        }
        script += "{Enter}";
        // Passes the field untouched, and if that was the last of its page, goes on to the next
        // page for the following value.
        if (ScreensRun(dir, script).cursor_at(21, 70)) script += "w";
    }
}
