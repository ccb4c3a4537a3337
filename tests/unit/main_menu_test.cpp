/*
 * Drives the main menu with scripted keys and checks what is left behind: screen text, colours,
 * beeps and the program's state. A test pushes keys, then calls draw_main_menu and main_menu_keys,
 * or run_program for a full run. Nothing waits for real input: asking for a key past the end of
 * the script throws KeyScriptEnded, so a test that expects it shows that the menu was still
 * running. Screen rows and columns count from 1, and item n of the seven stands on row 4 + 2n.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/keys.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// Index r - 1 holds screen row r. The date in row 2 is compared like the rest, so the menu has to
// draw exactly that one.
const char* const kFrame[22] = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                        BRIXO 95 / V. 3.6                          22.12.2026 ║",
    "║                             gültig ab 01.01.95                               ║",
    "╠══════════════════════════════════════════════════════════════════════════════╣",
    "║                          ┌───────────────────────┐                           ║",
    "║                          │  Nettolohnberechnung  │                           ║",
    "║                          │───────────────────────│                           ║",
    "║                          │  Stammdatenerfassung  │                           ║",
    "║                          │───────────────────────│                           ║",
    "║                          │  Einkommensteuer      │                           ║",
    "║                          │───────────────────────│                           ║",
    "║                          │  Tabellen drucken     │                           ║",
    "║                          │───────────────────────│                           ║",
    "║                          │  Netto ──> Brutto     │                           ║",
    "║                          │───────────────────────│                           ║",
    "║                          │  Bedienungshinweise   │                           ║",
    "║                          │───────────────────────│                           ║",
    "║                          │  Ende                 │                           ║",
    "║                          └───────────────────────┘                           ║",
    "╠══════════════════════════════════════════════════════════════════════════════╣",
    "║ Bitte wählen Sie  ↑↓                                                         ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};

struct MainMenu : HeadlessFixture {
    MainMenu() { shell::start_up(p); }

    // Rows whose bar (column 30) is in the bar colour.
    std::vector<int> bar_rows() const {
        std::vector<int> rows;
        // Steps by two to skip the separator rows. All seven items are looked at, so a bar left
        // behind on the old item shows up as a second entry.
        for (int r = 6; r <= 18; r += 2)
            if (p.screen.colour_at(r, 30) == p.colours.BarColour) rows.push_back(r);
        return rows;
    }
};

TEST_F(MainMenu, DrawsTheFramedMenuInItsColours) {
    shell::draw_main_menu(p);
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(p.screen.row_text(r), kFrame[r - 1]) << "row " << r;
    EXPECT_EQ(p.screen.row_text(23), std::string(80, ' '));
    const ui::ColourPair text{15, 1}, bar{15, 4}, title{14, 1}, hint{10, 1};
    EXPECT_EQ(p.screen.colour_at(1, 1), text);
    EXPECT_EQ(p.screen.colour_at(2, 26), title);
    EXPECT_EQ(p.screen.colour_at(3, 48), title);
    EXPECT_EQ(p.screen.colour_at(2, 69), text);
    EXPECT_EQ(p.screen.colour_at(21, 3), hint);
    EXPECT_EQ(p.screen.colour_at(21, 22), hint);  // the arrows
    EXPECT_EQ(p.screen.colour_at(21, 23), text);
    // Columns 30 to 50 are the longest item, 31 to 49, with a blank on either side; the box's
    // inner columns 29 and 51 lie outside the bar.
    for (int c = 30; c <= 50; ++c) EXPECT_EQ(p.screen.colour_at(6, c), bar) << c;
    EXPECT_EQ(p.screen.colour_at(6, 51), text);
    EXPECT_EQ(p.screen.colour_at(25, 1), (ui::ColourPair{7, 0}));
    EXPECT_FALSE(p.screen.video().cursor_visible);
}

TEST_F(MainMenu, UpAndDownMoveTheBarCyclicallyRedrawingThreeItems) {
    shell::draw_main_menu(p);
    // Up from item 1 wraps to item 7, row 4 + 2 x 7 = 18. The next key request finds the script
    // empty and throws, which ends the call.
    con.push({key::Up});
    EXPECT_THROW(shell::main_menu_keys(p), KeyScriptEnded);
    EXPECT_EQ(p.menu_selection, 7);
    EXPECT_EQ(bar_rows(), std::vector<int>{18});
    EXPECT_EQ(p.screen.row_text(18, 30, 6), " Ende ");

    // Down from "Ende" back to item 1; mark the screen to see which items are written.
    for (int r = 6; r <= 18; r += 2) p.screen.video().at(r, 30).ch = '*';
    con.push({key::Down});
    EXPECT_THROW(shell::main_menu_keys(p), KeyScriptEnded);
    EXPECT_EQ(p.menu_selection, 1);
    EXPECT_EQ(bar_rows(), std::vector<int>{6});
    std::vector<int> rewritten;
    // A drawn item has a blank in column 30, so a blank in place of the star means the item was
    // written again.
    for (int r = 6; r <= 18; r += 2)
        if (p.screen.char_at(r, 30) == ' ') rewritten.push_back(r);
    // Item 1 with its cyclic neighbours 2 and 7. Whichever way the bar moved, the item it left is
    // one of the two neighbours, so three items are enough.
    EXPECT_EQ(rewritten, (std::vector<int>{6, 8, 18}));

    // The stars change characters and not colours, so bar_rows still finds the bar.
    for (int r = 6; r <= 18; r += 2) p.screen.video().at(r, 30).ch = '*';
    con.push({key::Down, key::Down, key::Down});
    EXPECT_THROW(shell::main_menu_keys(p), KeyScriptEnded);
    EXPECT_EQ(p.menu_selection, 4);
    EXPECT_EQ(bar_rows(), std::vector<int>{12});
}

TEST_F(MainMenu, OtherKeysOnlyBeep) {
    shell::draw_main_menu(p);
    con.push({key::Esc, 'x', key::Left, key::F3});
    EXPECT_THROW(shell::main_menu_keys(p), KeyScriptEnded);
    // One beep for each of the four keys; running out of keys adds none.
    EXPECT_EQ(con.beeps(), 4);
    EXPECT_EQ(p.menu_selection, 1);
}

TEST_F(MainMenu, EnterDispatchesAndSetsTheDirection) {
    // Items 1 and 5 open the same entry and differ only in the direction they set. Where direction
    // is empty, the test leaves the case's direction unchecked.
    struct Case { int downs; ui::Entry entry; std::optional<payroll::Direction> direction; };
    const Case cases[] = {
        {0, ui::Entry::NetPayForm, payroll::Direction::gross_to_net},
        {1, ui::Entry::MasterDataScreens, std::nullopt},
        {2, ui::Entry::IncomeTaxScreen, std::nullopt},
        {3, ui::Entry::TablePrinting, std::nullopt},
        {4, ui::Entry::NetPayForm, payroll::Direction::net_to_gross},
        {5, ui::Entry::Instructions, std::nullopt},
        {6, ui::Entry::End, std::nullopt},
    };
    for (const auto& c : cases) {
        shell::draw_main_menu(p);
        // Set to another value after the drawing, so that Other at the end can only come from
        // main_menu_keys.
        p.form_context = ui::FormContext::NetPayForm;
        // The downs count from item 1, so the bar must be back there when a new case starts,
        // wherever the last one ended.
        for (int i = 0; i < c.downs; ++i) con.push(key::Down);
        con.push(key::Enter);
        EXPECT_EQ(shell::main_menu_keys(p), c.entry);
        if (c.direction) {
            EXPECT_EQ(p.pcase.direction, *c.direction);
        }
        EXPECT_EQ(p.form_context, ui::FormContext::Other);
        EXPECT_EQ(p.screen.cursor_row(), 1);
        EXPECT_FALSE(p.screen.video().cursor_visible);
    }
}

TEST_F(MainMenu, ColourSchemeFollowsMonitorTypeAndVideoMode) {
    struct Case { double monitor; int mode; int scheme; };
    // Monitor 0 leaves the choice to the video mode: 1 and 3 give scheme 2, 2 and 7 give scheme 1.
    // Monitors 1 and 2 fix the scheme, so their rows use a mode that would give the other one.
    const Case cases[] = {{0, 3, 2}, {0, 7, 1}, {0, 1, 2}, {0, 2, 1}, {1, 3, 1}, {2, 7, 2}};
    for (const auto& c : cases) {
        p.master.monitor_type = c.monitor;
        con.set_video_mode(c.mode);
        shell::draw_main_menu(p);
        EXPECT_EQ(p.colour_scheme, c.scheme) << c.monitor << " " << c.mode;
        EXPECT_EQ(p.screen.colour_at(6, 30), c.scheme == 2 ? (ui::ColourPair{15, 4}) : (ui::ColourPair{0, 7}));
        EXPECT_EQ(p.screen.colour_at(1, 1), c.scheme == 2 ? (ui::ColourPair{15, 1}) : (ui::ColourPair{7, 0}));
    }
    // An unknown monitor type keeps whatever scheme was last chosen.
    p.master.monitor_type = 1;
    shell::draw_main_menu(p);
    p.master.monitor_type = 9;
    // Under monitor 0 this mode would give scheme 2; that scheme 1 stays shows the mode is not
    // consulted here.
    con.set_video_mode(3);
    shell::draw_main_menu(p);
    EXPECT_EQ(p.colour_scheme, 1);
}

// Here no menu was drawn before, so there is no earlier scheme to keep, and mode 7 gives scheme 1
// as it does for monitor 0.
TEST(MainMenuFirstDisplay, AnUnknownMonitorTypeAtTheFirstMenuUsesTheVideoMode) {
    HeadlessConsole con;
    program::Program p(con);
    p.master.monitor_type = 5;
    con.set_video_mode(7);
    shell::draw_main_menu(p);
    EXPECT_EQ(p.colour_scheme, 1);
    EXPECT_EQ(p.screen.colour_at(6, 30), (ui::ColourPair{0, 7}));
}

TEST_F(MainMenu, PrinterTypeChangesTakeEffectAtTheNextMenu) {
    p.master.printer_type = 4;
    shell::draw_main_menu(p);
    // The literal is split because E is a hex digit and would be read as part of the \x escape.
    // The @ below is none and needs no split.
    EXPECT_EQ(p.printer_codes.PrinterReset, "\x1b" "E");
    p.master.printer_type = 1;
    shell::draw_main_menu(p);
    EXPECT_EQ(p.printer_codes.PrinterReset, "\x1b@");
    EXPECT_EQ(p.printer_codes.PrinterPageEject, "");
}

// Adds no start_up call of its own: these tests hand the fixture's program straight to
// run_program.
struct WholeProgram : HeadlessFixture {};

TEST_F(WholeProgram, EndeClearsTheScreenLightGreyOnBlackAndEndsWithZero) {
    con.push({key::Up, key::Enter});
    EXPECT_EQ(shell::run_program(p), 0);
    // Includes rows 23 to 25, which lie below the menu's frame.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(p.screen.row_text(r), std::string(80, ' '));
    EXPECT_EQ(p.screen.attr_at(1, 1), 0x07);
    EXPECT_EQ(p.pcase.pay_period_table, 1);
    EXPECT_EQ(p.pcase.church_taxable, 1);
}

TEST_F(WholeProgram, WithoutSettingsFileTheProgramEndsWithTheMissingFilesMessage) {
    // No key is pushed, so the program must end without asking for one; otherwise KeyScriptEnded
    // would fail the test.
    std::filesystem::remove(dir / "Stamm.dat");
    EXPECT_NE(shell::run_program(p), 0);
    EXPECT_EQ(p.screen.row_text(10, 10, 19), "Es fehlen Dateien !");
    EXPECT_EQ(con.beeps(), 1);
}

TEST_F(WholeProgram, ADamagedSettingsFileEndsAfterAKey) {
    // Three values of the eighteen. The one pushed key must be used up, and the file must keep its
    // bytes, so the damaged text is not overwritten.
    write_file(dir / "Stamm.dat", "\"AOK\",13.4,\"BKK\"");
    con.push(' ');
    EXPECT_NE(shell::run_program(p), 0);
    EXPECT_EQ(p.screen.row_text(21, 3, 33), "Die Dateien sind nicht in Ordnung");
    EXPECT_EQ(con.keys_left(), 0u);
    EXPECT_EQ(read_file(dir / "Stamm.dat"), "\"AOK\",13.4,\"BKK\"");
}

TEST_F(WholeProgram, AfterAFeatureTheBarStandsOnItemOne) {
    // The instructions need a text to show; the test after next goes without it and expects the
    // menu back with no beep.
    write_file(dir / "BEDIENUNG.DOC", "Hinweise\r\n");
    // Item 6 (instructions), Esc back, then check the menu.
    con.push({key::Down, key::Down, key::Down, key::Down, key::Down, key::Enter, key::Esc});
    EXPECT_THROW(shell::run_program(p), KeyScriptEnded);
    // Five downs had put the bar on item 6, so returning from a feature resets the selection.
    EXPECT_EQ(p.menu_selection, 1);
    EXPECT_EQ(p.screen.row_text(1), kFrame[0]);
    EXPECT_EQ(p.screen.colour_at(6, 30), p.colours.BarColour);
}

TEST_F(WholeProgram, MissingInstructionsReturnSilentlyToTheMenu) {
    // Up twice goes from item 1 over 7 to 6, the instructions.
    con.push({key::Up, key::Up, key::Enter});
    EXPECT_THROW(shell::run_program(p), KeyScriptEnded);
    EXPECT_EQ(p.screen.row_text(1), kFrame[0]);
    EXPECT_EQ(con.beeps(), 0);
}

}  // namespace
