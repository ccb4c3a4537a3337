#pragma once
// One edit loop for the input fields of every screen: the editor, the value stored, the
// field's own check (a refused value beeps, its cells are blanked and it is edited again),
// the kept value shown in its mask, and which way the user left the field. The screens
// show the field's hint before and decide where Back and Next lead.
#include <functional>
#include <string>

#include "screen/field_editor.h"

namespace ui {

struct Display;

// How the user left a field: Up (back), or Enter or Down (on to the next one).
enum class Move { Back, Next };

// A number field: where it is typed and how its kept value is shown.
struct NumberField {
    FieldRequest request;  // row, column, length, blank template, integer places
    int show_column;       // the kept value in the PRINT USING mask int_chars.decimals
    int int_chars;
    int decimals;
    // Enter or Down on an untouched field checks and shows the stored value again; false:
    // the field is left as it stands.
    bool rechecks_untouched = true;
    // A refused value stays stored until an accepted one replaces it; false: the value
    // before stays.
    bool keeps_refused = true;
};

// The field's own rule, given by its screen.
struct FieldRule {
    std::function<bool(double)> accepts{};                      // none: every value
    std::function<double(double, const FieldResult&)> adjust{}; // the value kept; none: as typed
    std::function<void(Move)> kept{};                           // after the kept value is shown
};

// A number field's whole input: EditNumberField until the rule takes the value, which is
// then stored and shown in its mask.
Move InputNumberField(Display& d, const NumberField& f, double& value, const FieldRule& rule = {});

// A text field: the typed text (CP437) is stored and shown again from `show_column`.
Move InputTextField(Display& d, const FieldRequest& f, int show_column, std::string& value);

}  // namespace ui
