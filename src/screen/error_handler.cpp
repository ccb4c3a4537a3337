/*
 * Decides how the program goes on after a runtime error, and does it. The decision depends only on
 * the error code and the current activity and touches no screen; the handler then beeps, shows the
 * message and waits for a key as decided. It returns only for going on or trying again, and leaves
 * by exception for a place to resume at or the end of the program, so callers must let those
 * exceptions pass.
 */
#include <string>

#include "platform/keys.h"
#include "screen/display.h"
#include "screen/error_handler.h"
#include "screen/flow.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace ui {

namespace {

std::string padded(const char* text, int blanks) { return std::string(text) + std::string(blanks, ' '); }

bool is_disk_code(int code) {
    return code == err::DriveNotReady || code == err::DiskError || code == err::WriteProtected ||
           code == err::DiskFull;
}

// Before the first menu the colour pairs are all 0 on 0; messages must still be readable.
ColourPair visible(ColourPair c) { return c.fg == c.bg ? ColourPair{7, 0} : c; }

// A message on the hint line, the cursor after it.
void show_message(TextScreen& s, const Colours& c, const std::string& utf8) {
    ShowHint(s, c, utf8);
    s.show_cursor(true);
}

}  // namespace

// The order of the tests is the rule: the first that fits decides, and the later ones rely on the
// earlier ones having returned.
ErrorDecision decide_error(int code, Activity activity) {
    ErrorDecision d;
    // While the instructions are shown, any error leads silently to the main menu, whatever its
    // code.
    if (activity == Activity::Instructions) {
        d.then = Then::MainMenuEntry;
        return d;
    }
    if (code == err::DivisionByZero || code == err::IllegalFunctionCall) {
        d.then = Then::ContinueAfter;
        return d;
    }
    d.beep = true;
    if (code == err::FileNotFound) {
        d.missing_files = true;
        d.then = Then::End;
        return d;
    }
    // Set for all the codes listed below and taken back for the others, which have no message to
    // wait on.
    d.wait_key = true;
    switch (code) {
        // The number of blanks belongs to the text: here 27 characters and 50 blanks make 77, and
        // in the next message 35 and 42 do.
        case err::OutOfPaper: d.message = padded(" Kein Papier im Drucker !  ", 50); break;
        case err::DeviceFault: d.message = padded(" Bitte Gerät/Drucker überprüfen    ", 42); break;
        case err::DriveNotReady: d.message = padded(" Laufwerk nicht bereit !  ", 49); break;
        case err::DiskError: d.message = padded(" Diskettenfehler !        ", 49); break;
        case err::WriteProtected: d.message = padded(" Diskette ist schreibgeschützt", 46); break;
        case err::DiskFull: d.message = padded(" Diskette bzw. Festplatte voll", 46); break;
        case err::InputPastEnd: d.message = padded("Die Dateien sind nicht in Ordnung", 45); break;
        case err::DeviceTimeout: d.message = padded(" Überprüfen Sie bitte die Peripherie ", 39); break;
        default: d.wait_key = false; break;
    }
    // During any other activity these two codes fall through to the last tests, their message
    // already set.
    if (code == err::OutOfPaper || code == err::DeviceFault) {
        if (activity == Activity::NetPayPrintout) { d.then = Then::ResultKeyPrompt; return d; }
        if (activity == Activity::TablePrinting) { d.then = Then::AbortOrRetry; return d; }
    }
    if (is_disk_code(code)) { d.then = Then::Retry; return d; }
    if (code == err::InputPastEnd) { d.then = Then::End; return d; }
    if (code == err::DeviceTimeout) {
        if (activity == Activity::TablePrinting) { d.then = Then::TablePrintEnd; return d; }
        if (activity == Activity::NetPayPrintout) { d.then = Then::MainMenuEntry; return d; }
    }
    if (activity == Activity::FinalPageEject) { d.then = Then::AfterPageEject; return d; }
    // Reached by codes without a rule of their own, and by printer faults outside the printing
    // activities. The handler then also shows the error's number and place.
    d.last_resort = true;
    d.then = Then::End;
    return d;
}

Then HandleError(Display& p, const RuntimeError& e, Activity activity) {
    const ErrorDecision d = decide_error(e.code, activity);
    TextScreen& s = p.screen;
    // A copy, so the readable colours serve this message only and the display's own pairs stay as
    // they are.
    Colours shown = p.colours;
    shown.HintColour = visible(shown.HintColour);
    shown.TextColour = visible(shown.TextColour);
    if (d.beep) p.beep();
    // This case draws its own screen and ends here, without a key and before the switch.
    if (d.missing_files) {
        ResetScreen(s);
        s.locate(10, 10);
        s.print("Es fehlen Dateien !");
        p.show();
        throw EndProgram{1};
    }
    // Stays 0 when no key was awaited. Only the retry after a disk fault looks at it.
    int key = 0;
    if (!d.message.empty()) {
        show_message(s, shown, d.message);
        if (d.wait_key) key = p.read_key();
    }
    switch (d.then) {
        case Then::ContinueAfter: return Then::ContinueAfter;
        case Then::Retry:
            // A way out while the disk fault persists: Esc abandons for the main menu.
            if (key == key::Esc) throw ResumeAt{Entry::MainMenuEntry};
            return Then::Retry;
        case Then::MainMenuEntry: throw ResumeAt{Entry::MainMenuEntry};
        case Then::ResultKeyPrompt: throw ResumeAt{Entry::ResultKeyPrompt};
        case Then::TablePrintEnd: throw ResumeAt{Entry::TablePrintEnd};
        case Then::AfterPageEject: throw ResumeAt{Entry::TablePrintAfterEject};
        case Then::AbortOrRetry:
            // A yes to giving up resumes at the end of table printing; otherwise the caller is
            // told to try again.
            if (AbortOrGoOn(p, shown)) throw ResumeAt{Entry::TablePrintEnd};
            return Then::Retry;
        case Then::End:
            if (d.last_resort) {
                show_message(s, shown, "FEHLER NR " + std::to_string(e.code) + " in " + std::to_string(e.place) + " ");
                // Needed because no key is read after this message: reading a key would have shown
                // the screen by itself.
                p.show();
            }
            throw EndProgram{1};
    }
    throw EndProgram{1};
}

}  // namespace ui
