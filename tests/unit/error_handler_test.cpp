/*
 * Checks how a run-time error becomes a message and a way on, first as a bare decision, then acted
 * out on a headless console. decide_error turns an error code and the activity it struck into an
 * ErrorDecision, which the first test compares with a table. The later tests run guarded around a
 * step that calls raise_error. It returns when the step succeeds on a retry or is given up, throws
 * ResumeAt to go on at another entry, or throws EndProgram. Keys are pushed beforehand, because
 * guarded reads them while it runs.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "screen/error_handler.h"
#include "screen/flow.h"
#include "test_support.h"

namespace {

using A = ui::Activity;

// The trailing blanks belong to the messages and are compared exactly. The padded widths differ,
// 77 characters here (27 and 50) but 75 for kDrive, so one common width would not do.
const std::string kPaper = " Kein Papier im Drucker !  " + std::string(50, ' ');
const std::string kDevice = " Bitte Gerät/Drucker überprüfen    " + std::string(42, ' ');
const std::string kTimeout = " Überprüfen Sie bitte die Peripherie " + std::string(39, ' ');
const std::string kDrive = " Laufwerk nicht bereit !  " + std::string(49, ' ');
const std::string kDisk = " Diskettenfehler !        " + std::string(49, ' ');
const std::string kProtect = " Diskette ist schreibgeschützt" + std::string(46, ' ');
const std::string kFull = " Diskette bzw. Festplatte voll" + std::string(46, ' ');
const std::string kDamaged = "Die Dateien sind nicht in Ordnung" + std::string(45, ' ');

struct Row {
    int code;
    ui::Activity activity;
    std::string message;
    ui::Then then;
    bool last_resort = false;
};

// The handler's whole summary table, row by row.
TEST(ErrorDecision, EveryRowOfTheTable) {
    // The activity matters as much as the code: 27 leads back to the result's key prompt in the
    // net pay printout, to a choice in table printing, past the page eject at its end, and to the
    // last resort elsewhere.
    const Row rows[] = {
        {53, A::Instructions, "", ui::Then::MainMenuEntry},
        {57, A::Instructions, "", ui::Then::MainMenuEntry},
        {5, A::Other, "", ui::Then::ContinueAfter},
        {11, A::TablePrinting, "", ui::Then::ContinueAfter},
        {11, A::FinalPageEject, "", ui::Then::ContinueAfter},
        {53, A::Other, "", ui::Then::End},
        {53, A::FinalPageEject, "", ui::Then::End},
        {27, A::NetPayPrintout, kPaper, ui::Then::ResultKeyPrompt},
        {57, A::NetPayPrintout, kDevice, ui::Then::ResultKeyPrompt},
        {27, A::TablePrinting, kPaper, ui::Then::AbortOrRetry},
        {57, A::TablePrinting, kDevice, ui::Then::AbortOrRetry},
        {71, A::Other, kDrive, ui::Then::Retry},
        {72, A::NetPayPrintout, kDisk, ui::Then::Retry},
        {70, A::Other, kProtect, ui::Then::Retry},
        {61, A::FinalPageEject, kFull, ui::Then::Retry},
        {62, A::Other, kDamaged, ui::Then::End},
        {62, A::FinalPageEject, kDamaged, ui::Then::End},
        {24, A::TablePrinting, kTimeout, ui::Then::TablePrintEnd},
        {24, A::NetPayPrintout, kTimeout, ui::Then::MainMenuEntry},
        {27, A::FinalPageEject, kPaper, ui::Then::AfterPageEject},
        {57, A::FinalPageEject, kDevice, ui::Then::AfterPageEject},
        {24, A::FinalPageEject, kTimeout, ui::Then::AfterPageEject},
        {99, A::FinalPageEject, "", ui::Then::AfterPageEject},
        {99, A::Other, "", ui::Then::End, true},
        {27, A::Other, kPaper, ui::Then::End, true},
        {24, A::Other, kTimeout, ui::Then::End, true},
    };
    for (const Row& r : rows) {
        const ui::ErrorDecision d = decide_error(r.code, r.activity);
        SCOPED_TRACE("code " + std::to_string(r.code) + " activity " +
                     std::to_string(static_cast<int>(r.activity)));
        EXPECT_EQ(d.message, r.message);
        EXPECT_EQ(d.then, r.then);
        EXPECT_EQ(d.last_resort, r.last_resort);
        // A key is awaited exactly when there is a message to read, so the silent rows and the
        // missing files go on without one.
        EXPECT_EQ(d.wait_key, !r.message.empty());
        EXPECT_EQ(d.missing_files, r.code == 53 && r.activity != A::Instructions);
        const bool silent = r.activity == A::Instructions || r.code == 5 || r.code == 11;
        EXPECT_EQ(d.beep, !silent);
    }
}

struct ErrorHandlerScreen : HeadlessFixture {
    // Two different colours let a test tell that a message used HintColour and that TextColour was
    // set again afterwards.
    ErrorHandlerScreen() {
        p.colours.HintColour = {10, 1};
        p.colours.TextColour = {15, 1};
    }
};

TEST_F(ErrorHandlerScreen, DiskErrorShowsItsMessageAndRetriesTheStepOnAKey) {
    int attempts = 0;
    // One key for each failure: attempts 1 and 2 raise the error and beep, the third succeeds. The
    // message still stands in the hint line then.
    con.push({'x', 'y'});
    guarded(p, ui::Activity::Other, [&] {
        if (++attempts < 3) raise_error(err::WriteProtected);
    });
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(hint_text(p.screen), kProtect);
    EXPECT_EQ(p.screen.colour_at(21, 3), (ui::ColourPair{10, 1}));
    EXPECT_EQ(p.screen.colour(), (ui::ColourPair{15, 1}));
}

TEST_F(ErrorHandlerScreen, EscIsTheWayOutOfAPersistentDiskFault) {
    // The step fails on each attempt, so Esc has to leave by an exception; FAIL() is reached only
    // if guarded returns.
    con.push(key::Esc);
    try {
        guarded(p, ui::Activity::Other, [&] { raise_error(err::DiskFull); });
        FAIL();
    } catch (const ui::ResumeAt& r) {
        EXPECT_EQ(r.entry, ui::Entry::MainMenuEntry);
    }
}

TEST_F(ErrorHandlerScreen, DivisionByZeroContinuesAfterTheStep) {
    bool after = false;
    // The step is neither repeated nor reported: guarded returns normally, and no key was pushed
    // because none is read.
    guarded(p, ui::Activity::Other, [&] { raise_error(err::DivisionByZero); });
    after = true;
    EXPECT_TRUE(after);
    EXPECT_EQ(con.beeps(), 0);
}

TEST_F(ErrorHandlerScreen, MissingFilesClearTheScreenAndEnd) {
    try {
        guarded(p, ui::Activity::Other, [&] { raise_error(err::FileNotFound); });
        FAIL();
    } catch (const ui::EndProgram& e) {
        EXPECT_NE(e.status, 0);
    }
    // This text goes to the middle of the screen instead of the hint line, in attribute 0x07 and
    // not in the fixture's colours.
    EXPECT_EQ(p.screen.row_text(10, 10, 19), "Es fehlen Dateien !");
    EXPECT_EQ(p.screen.attr_at(10, 10), 0x07);
    EXPECT_EQ(con.beeps(), 1);
}

TEST_F(ErrorHandlerScreen, TablePrintingChoiceRetriesOnWAndAbortsOnA) {
    const std::string choice =
        "             <A> ==>  Abbruch             <W> ==>  Weiter                   ";
    const std::string stop =
        "                            F3 ==> S T O P                                  ";
    int attempts = 0;
    con.push({' ', 'q', 'w'});  // key after the message, an ignored key, then W
    guarded(p, ui::Activity::TablePrinting, [&] {
        if (++attempts == 1) raise_error(err::OutOfPaper);
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(hint_text(p.screen), stop);

    // The first key answers the fault message, the second the choice. The capital A here and the
    // small w above show that either case is taken.
    con.push({' ', 'A'});
    try {
        guarded(p, ui::Activity::TablePrinting, [&] { raise_error(err::DeviceFault); });
        FAIL();
    } catch (const ui::ResumeAt& r) {
        EXPECT_EQ(r.entry, ui::Entry::TablePrintEnd);
    }
    EXPECT_EQ(hint_text(p.screen), choice);
    EXPECT_EQ(p.screen.cursor_col(), 78);
}

TEST_F(ErrorHandlerScreen, UnknownErrorsEndWithTheLastResortMessage) {
    try {
        guarded(p, ui::Activity::Other, [&] { raise_error(42, 7); });
        FAIL();
    } catch (const ui::EndProgram&) {
    }
    // The second argument of raise_error is the number after "in".
    EXPECT_EQ(p.screen.row_text(21, 3, 18), "FEHLER NR 42 in 7 ");
}

TEST_F(ErrorHandlerScreen, MessagesBeforeTheFirstMenuAreVisible) {
    p.colours = ui::Colours{};  // all 0 on 0, as before the first menu
    con.push(' ');
    try {
        guarded(p, ui::Activity::Other, [&] { raise_error(err::InputPastEnd); });
        FAIL();
    } catch (const ui::EndProgram&) {
    }
    EXPECT_EQ(p.screen.row_text(21, 3, 33), "Die Dateien sind nicht in Ordnung");
    // With 0 on 0 the text would be in place but unreadable, so the row check alone is not enough;
    // any two different colours will do.
    const ui::ColourPair c = p.screen.colour_at(21, 3);
    EXPECT_NE(c.fg, c.bg);
}

}  // namespace
