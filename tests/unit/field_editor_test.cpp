/*
 * Drives the number and text field editors through scripted keystrokes on a headless screen and
 * checks the returned result, the screen cells, the cursor and the beeps. Each test paints a
 * field, queues its keys on the console and calls the editor, which reads them until it returns or
 * throws. Field text comes from the painted cells, so painting has to come before editing. Where a
 * script stops short of leaving the field, the exception for exhausted keys freezes the screen at
 * the moment of waiting, and the test inspects it there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "payroll/refusals.h"
#include "screen/field_editor.h"
#include "screen/flow.h"
#include "shell/shell.h"
#include "key_script.h"
#include "test_support.h"

namespace {

constexpr int kRow = 10, kCol = 20;

// GoogleTest builds a new fixture for each test, so the beep count and the screen start afresh per
// test, but not per row of a table looped over inside one test.
struct FieldEditor : HeadlessFixture {
    FieldEditor() {
        shell::start_up(p);
        shell::choose_colours(p);
        p.screen.colour(p.colours.TextColour);
    }

    // Paints the text padded with blanks to the field's length and returns a request whose own
    // string is all blanks. The text must not be longer than the field: the subtraction is
    // unsigned and would wrap to a huge count.
    ui::FieldRequest field(int length, int places, const std::string& shown) {
        p.at(kRow, kCol, p.colours.TextColour, shown + std::string(length - shown.size(), ' '));
        return ui::FieldRequest{kRow, kCol, length, std::string(length, ' '), places};
    }
};

struct Case {
    bool numeric;
    int length, places;
    const char* shown;
    const char* script;
    ui::Outcome outcome;
    const char* text;   // UTF-8; U+00A0 stands for character 255
    // Zero for text fields and also for a number field left untouched, even while 100.00 stands on
    // the screen; the caller has to look at the outcome first.
    double number;
    // Expected untouched_enter: true just for Enter on an untouched number field. Down, Up and a
    // text field's Enter give false.
    bool an;
    const char* cells;  // the field after editing
    int beeps;
};

// Enter and Down share one outcome, kNext when untouched and kChanged after an edit; Up has its
// own for both.
const ui::Outcome kChanged = ui::Outcome::Changed, kUp = ui::Outcome::UpUnchanged,
              kNext = ui::Outcome::NextUnchanged, kUpChanged = ui::Outcome::UpChanged;

// Two traces: "12{Up}{Down}{Left}{Left}{Up}" beeps twice at the third cell, walks back to the
// first and leaves upward with 12. "{Right}{Ins}x" on ABCDEF inserts before B and pushes F out,
// giving AxBCDE, while a second {Ins} switches back to overwriting, hence ABxDEF.
const Case kCases[] = {
    // Leaving untouched.
    {true, 10, 7, "100.00", "{Enter}", kNext, "", 0, true, "100.00    ", 0},
    {true, 10, 7, "100.00", "{Down}", kNext, "", 0, false, "100.00    ", 0},
    {true, 10, 7, "100.00", "{Up}", kUp, "", 0, false, "100.00    ", 0},
    {false, 9, 0, "AOK", "{Enter}", kNext, "", 0, false, "AOK      ", 0},
    // The first digit clears the field; moving first edits in place.
    {true, 10, 7, "100.00", "5{Enter}", kChanged, "5", 5, false, "5         ", 0},
    {true, 10, 7, "100.00", "{Right}5{Enter}", kChanged, "150.00", 150, false, "150.00    ", 0},
    {true, 10, 7, "", "1,5{Enter}", kChanged, "1.5", 1.5, false, "1.5       ", 0},
    {true, 10, 7, "", "33.33{Enter}", kChanged, "33.33", 33.33, false, "33.33     ", 0},
    // A comma at the first cell overwrites without clearing.
    {true, 6, 7, "100", ",5{Enter}", kChanged, ".50", 0.5, false, ".50   ", 0},
    // Up and Down only away from the first column refuse with a beep.
    {true, 10, 7, "", "12{Up}{Down}{Left}{Left}{Up}", kUpChanged, "12", 12, false, "12        ", 2},
    {true, 10, 7, "", "12{Down}{BS}{BS}{Down}", kChanged, "", 0, false, "          ", 1},
    {true, 6, 7, "100.00", "{Del}{Del}{Del}{Del}{Del}{Del}{Enter}", kChanged, "", 0, false, "      ", 0},
    {true, 6, 7, "100.00", "{Right}{Right}{CtrlG}{Enter}", kChanged, "10.00", 10, false, "10.00 ", 0},
    // An unknown extended key counts as an edit: Enter at the first column takes the value.
    {true, 6, 7, "42", "{F3}{Enter}", kChanged, "42", 42, false, "42    ", 0},
    // A full field refuses further characters.
    {true, 6, 7, "", "1234567{Enter}", kChanged, "123456", 123456, false, "123456", 0},
    // The character 127 ends the number.
    {true, 6, 7, "", "1{127}5{Enter}", kChanged, "1⌂5", 1, false, "1⌂5   ", 0},
    // Integer places with a limit of 2.
    {true, 6, 2, "", "13.40{Enter}", kChanged, "13.40", 13.4, false, "13.40 ", 0},
    {true, 6, 2, "", "-9.99{Enter}", kChanged, "-9.99", -9.99, false, "-9.99 ", 0},
    {true, 6, 2, "", ".5{Enter}", kChanged, ".5", 0.5, false, ".5    ", 0},
    {true, 6, 2, "", "-{Enter}", kChanged, "-", 0, false, "-     ", 0},
    // Text fields: an inner blank survives as character 255, the rest is not taken.
    {false, 12, 0, "", "Hans Meier{Enter}", kChanged, "Hans\u00a0Meier", 0, false,
     "Hans\u00a0Meier  ", 0},
    {false, 6, 0, "ABCDEF", "{CtrlG}{Enter}", kChanged, "BCDEF", 0, false, "BCDEF ", 0},
    {false, 6, 0, "ABCDEF", "{BS}{Enter}", kChanged, "ABCDEF", 0, false, "ABCDEF", 0},
    {false, 6, 0, "ABCDEF", "{Right}{Ins}x{Enter}", kChanged, "AxBCDE", 0, false, "AxBCDE", 0},
    {false, 6, 0, "ABCDEF", "{Ins}xy{Enter}", kChanged, "xy", 0, false, "xy    ", 0},
    {false, 6, 0, "ABCDEF", "{Right}{Right}{Ins}{Ins}x{Enter}", kChanged, "ABxDEF", 0, false,
     "ABxDEF", 0},
};

TEST_F(FieldEditor, KeyScriptsGiveOutcomeValueAndCells) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.numeric ? "number " : "text ") + c.shown + " <- " + c.script);
        // Beeps add up over the rows, so each row compares the difference.
        const int beeps_before = con.beeps();
        ui::FieldRequest r = field(c.length, c.places, c.shown);
        con.push(keys(c.script));
        ui::FieldResult res = c.numeric ? EditNumberField(p, r) : EditTextField(p, r);
        EXPECT_EQ(res.outcome, c.outcome);
        EXPECT_EQ(res.text, cp437::from_utf8(c.text));
        EXPECT_EQ(res.number, c.number);
        EXPECT_EQ(res.untouched_enter, c.an);
        EXPECT_EQ(p.screen.row_bytes(kRow, kCol, c.length), cp437::from_utf8(c.cells));
        EXPECT_EQ(con.beeps() - beeps_before, c.beeps);
        // A key left over would be read by the next row's editor.
        EXPECT_EQ(con.keys_left(), 0u);
    }
}

TEST_F(FieldEditor, CursorWaitsVisibleAtTheCurrentColumn) {
    ui::FieldRequest r = field(6, 7, "");
    con.push(keys("12"));
    // After 12 the editor asks for a third key and the script has none, so the cursor stays where
    // it waits, two cells in.
    EXPECT_THROW(EditNumberField(p, r), KeyScriptEnded);
    EXPECT_EQ(p.screen.cursor_row(), kRow);
    EXPECT_EQ(p.screen.cursor_col(), kCol + 2);
    EXPECT_TRUE(p.screen.video().cursor_visible);
}

TEST_F(FieldEditor, EscLeavesForTheMainMenu) {
    for (const char* script : {"{Esc}", "12{Esc}"}) {
        for (bool numeric : {true, false}) {
            ui::FieldRequest r = field(6, 7, "");
            con.push(keys(script));
            try {
                numeric ? EditNumberField(p, r) : EditTextField(p, r);
                // Reached only if the editor returns; Esc has to leave by throwing, with or
                // without typed text.
                ADD_FAILURE() << "returned";
            } catch (const ui::ResumeAt& at) {
                EXPECT_EQ(at.entry, ui::Entry::MainMenuEntry);
            }
        }
    }
}

TEST_F(FieldEditor, RefusedCharactersOnlyBeep) {
    ui::FieldRequest r = field(9, 0, "AOK");
    r.refused = "\"";
    con.push(keys("{Right}\"x\"{Enter}"));
    // Each quote beeps and leaves cell and cursor alone, so x lands on the O of AOK.
    ui::FieldResult res = EditTextField(p, r);
    EXPECT_EQ(res.text, "AxK");
    EXPECT_EQ(con.beeps(), 2);
}

struct ErrorCase {
    const char* script;
    brixo95::RefusalCode code;
    const char* message;  // the code's German words
};

using Code = brixo95::RefusalCode;
const ErrorCase kErrors[] = {
    {"1a", Code::not_a_number, "Es sind nur numerische Zeichen zulässig"},
    {"1.2.3{Enter}", Code::two_points, "Nur 1 Komma kann eingegeben werden"},
    {"1,2.3{Enter}", Code::two_points, "Nur 1 Komma kann eingegeben werden"},
    {"--1{Enter}", Code::misplaced_minus, "Es ist nur 1 Minuszeichen am Anfang zulässig"},
    {"1-{Enter}", Code::misplaced_minus, "Es ist nur 1 Minuszeichen am Anfang zulässig"},
    {"-12.5{Enter}", Code::too_many_places, "zu viele Vorkommastellen oder falsche Eingabe"},
    {"134{Enter}", Code::too_many_places, "zu viele Vorkommastellen oder falsche Eingabe"},
    {".55{Enter}", Code::too_many_places, "zu viele Vorkommastellen oder falsche Eingabe"},
};

TEST_F(FieldEditor, WrongEntriesShowTheirMessageAndWaitForAKey) {
    for (const ErrorCase& e : kErrors) {
        SCOPED_TRACE(e.script);
        // Filler that the message has to overwrite completely.
        p.at(21, 3, p.colours.TextColour, std::string(76, '#'));
        ui::FieldRequest r = field(6, 2, "");
        const int beeps_before = con.beeps();
        con.push(keys(e.script));
        EXPECT_THROW(EditNumberField(p, r), KeyScriptEnded);  // waiting at the hint line
        const std::string msg = e.message;
        EXPECT_EQ(brixo95::words({e.code}, brixo95::Language::german), msg);  // the screens' words are the table's
        const std::string shown = hint_text(p.screen);
        // 50 + 22 + 3 + 1 cells make the 76 of the row. The padding is counted in code page 437
        // bytes, one per character, since an umlaut takes two in UTF-8.
        EXPECT_EQ(shown, msg + std::string(50 - cp437::from_utf8(msg).size(), ' ') +
                             std::string(22, ' ') + "<─┘" + " ");
        EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
        EXPECT_EQ(p.screen.colour_at(21, 75), p.colours.HintColour);
        EXPECT_EQ(p.screen.colour_at(21, 78), p.colours.TextColour);  // the blank hint
        EXPECT_EQ(p.screen.cursor_row(), 21);
        EXPECT_EQ(p.screen.cursor_col(), 78);
        EXPECT_TRUE(p.screen.video().cursor_visible);
        EXPECT_EQ(con.beeps() - beeps_before, 1);
    }
}

TEST_F(FieldEditor, AfterTheMessageEditingGoesOnWithTheFieldAsItWas) {
    ui::FieldRequest r = field(6, 2, "");
    // 134 has three places and is refused; x is swallowed, {BS} removes the 4, and 13 is accepted.
    con.push(keys("134{Enter}x{BS}{Enter}"));  // x acknowledges the message
    ui::FieldResult res = EditNumberField(p, r);
    EXPECT_EQ(res.outcome, ui::Outcome::Changed);
    EXPECT_EQ(res.number, 13);
    EXPECT_EQ(p.screen.row_text(21, 3, 77), p.esc_hint);
    EXPECT_EQ(p.screen.colour_at(21, 3), p.colours.HintColour);
    EXPECT_EQ(p.screen.colour(), p.colours.TextColour);
}

TEST_F(FieldEditor, InTheNetPayFormWrongEntriesOnlyBeep) {
    p.form_context = ui::FormContext::NetPayForm;
    p.at(21, 3, p.colours.TextColour, std::string(76, '#'));
    ui::FieldRequest r = field(6, 2, "");
    // The a beeps and is dropped, then Enter on 134 beeps. No key is needed to acknowledge, so
    // {BS} already edits and leaves 13.
    con.push(keys("1a34{Enter}{BS}{Enter}"));
    ui::FieldResult res = EditNumberField(p, r);
    EXPECT_EQ(res.number, 13);
    EXPECT_EQ(con.beeps(), 2);
    // The filler is intact, so no message was written.
    EXPECT_EQ(hint_text(p.screen), std::string(76, '#'));
}

}  // namespace
