#pragma once
// The two field editors through which every typed value goes. They work on the screen
// cells: the caller writes the current value, the editor edits the cells and reads the
// field back. Esc leaves the running feature for the main menu entry (throws ResumeAt).
#include <string>
#include <string_view>

namespace ui {

struct Display;

struct FieldRequest {
    int row = 1;
    int column = 1;
    int length = 1;
    std::string blank_template;  // CP437; written at the first cell when typing begins there
    int integer_places = 0;      // EditNumberField: most digits and minus signs before the point
    std::string refused{};       // CP437 characters the field does not take (beep, ignored)
};

// How the user left the field.
enum class Outcome {
    Changed,        // value taken, go on
    UpUnchanged,    // Up without a change
    NextUnchanged,  // Enter or Down without a change
    UpChanged,      // value taken, go back
};

struct FieldResult {
    Outcome outcome = Outcome::Changed;
    std::string text;             // CP437, blanks (code 32) removed
    double number = 0;            // EditNumberField
    bool untouched_enter = false; // the "AN" marker: left with Enter without being touched
};

FieldResult EditTextField(Display& p, const FieldRequest& request);
FieldResult EditNumberField(Display& p, const FieldRequest& request);
// Beep; outside the net pay form also the message on the hint line and a key.
void ShowInputError(Display& p, std::string_view utf8_message);

}  // namespace ui
