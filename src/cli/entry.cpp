/*
 * Turns one typed value into an Entry: blanks are dropped and commas become points, then the text
 * must pass checks of its characters, its width and its shape before it is converted. The first
 * check that fails puts a message quoting the raw text in the error and ends the reading. A text
 * of nothing but blanks returns the Entry untouched, with no error.
 */
#include "cli/entry.h"

#include "format/number_entry.h"

namespace cli {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

Entry read_entry(std::string_view raw, const payroll::EntryLimits& limits) {
    Entry e;
    std::string text;
    bool digit = false, numeric = true;
    for (char c : raw) {
        if (is_blank(c)) continue;  // the form reads its cells without the blanks
        if (c == ',') c = '.';      // and takes a comma as the point
        digit = digit || (c >= '0' && c <= '9');
        numeric = numeric && ((c >= '0' && c <= '9') || c == '.' || c == '-');
        text += c;
    }
    if (text.empty()) return e;
    e.given = true;
    // A lone "-" or "." has only allowed characters, so it is the missing digit that refuses it.
    if (!numeric || !digit) {
        e.error = in_quotes(raw) + " is not a number";
        return e;
    }
    // The width counts what is left without blanks: "1 234,56" has become 1234.56, 7 characters,
    // too long for a width of 6.
    if (static_cast<int>(text.size()) > limits.width) {
        e.error = in_quotes(raw) + " is longer than the form's field of " + std::to_string(limits.width) + " characters";
        return e;
    }
    switch (fmt::check_number_entry(text, limits.integer_places)) {
        case fmt::EntryFault::none: break;
        case fmt::EntryFault::two_points: e.error = in_quotes(raw) + " has more than one decimal point"; return e;
        case fmt::EntryFault::misplaced_minus: e.error = in_quotes(raw) + " may have one minus sign, at the start"; return e;
        case fmt::EntryFault::too_many_places:
            e.error = in_quotes(raw) + " has more than " + std::to_string(limits.integer_places) +
                      " places before the point (a minus sign counts as one)";
            return e;
    }
    e.value = fmt::number_of_entry(text);
    return e;
}

}  // namespace cli
