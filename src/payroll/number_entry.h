#pragma once
// A number as the form's number fields take it: digits, at most one point (a comma is
// taken as the point), a minus sign only at the start, and a limit on the places before
// the point in which a minus sign counts as a digit. The field editor reads its cells
// with these rules, and the command line reads its values with them.
#include <string_view>

#include "field_rules.h"

namespace brixo95 {

// The checks of an entry of digits, points and minus signs (blanks already removed), in
// the field editor's order: from the last character to the first.
EntryFault check_number_entry(std::string_view entry, int integer_places);

// Whether a number could be typed into a field of that many places before the point:
// the digits of its whole part (none for a value below 1) and a minus sign.
bool fits_integer_places(double v, int integer_places);

// The value of a checked entry: the exact decimal conversion of its leading number
// (optional minus, digits, optional point and decimals); never -0.
double number_of_entry(std::string_view entry);

}  // namespace brixo95
