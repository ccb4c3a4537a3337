#pragma once
// Refusals as codes with their parameters, and the one table of their words in English and
// German. Every face (the screens, the page, the API, the command line, the module) words a
// refused input through words() and through nothing else.
#include <string>
#include <string_view>

#include "export.h"
#include "field_rules.h"

namespace brixo95 {

enum class Language { english, german };

enum class RefusalCode {
    // A text the form's number field cannot take (read_entry), in the order it checks them.
    not_a_number,     // a character that is no digit, point or minus sign, or no digit at all
    too_long,         // more characters than the field has (limit: its width)
    two_points,       // more than one decimal point
    misplaced_minus,  // a second minus sign, or one not at the start
    too_many_places,  // more places before the point than the field has (limit: the places)
    // A number the input's rule does not accept (rule).
    not_accepted,
    not_given,        // a value every case needs is missing
    direction,        // a direction other than 0 or 1
    no_input,         // a name that is no input of a case
    no_income,        // an income of nothing but blanks
    no_value,         // a value the table dialogue needs is missing
    no_table,         // a table number outside the rule
    above_table_max,  // a table bound above the limit
    contribution,     // a pension contribution outside the rule or above the gross wage (limit)
    net_to_gross_comparison,  // the pension comparison asked for net to gross
    no_match,         // no gross wage gives the wanted net wage (limit), after `trials`
    heading,          // a sheet's heading the print dialogue's field cannot hold (limit: its length)
    heading_control_character,  // a heading with a control character, which cannot be typed
    heading_not_in_code_page,   // a heading with a character code page 437 does not have
    heading_too_long,           // a heading longer than the field (limit: its length)
    ambiguous_point,  // "4.000" where a point is the decimal separator: a thousand or four?
    german_number,    // a point that groups no three digits in a German number ("4.5", "1.23.456")
    column_means_other,  // a column whose values mean an input in another form (text: the column)
    setting_name,     // a fund's name the settings screen's field cannot take (limit: its width)
    wrong_type,       // a JSON value that is neither a string nor a number (text: what it is)
    // wrong_type stays the last.
};

struct Refusal {
    Refusal() = default;
    Refusal(RefusalCode c, std::string_view input_name = {}, std::string_view refused_text = {})
        : code(c), input(input_name), text(refused_text) {}

    RefusalCode code = RefusalCode::not_a_number;
    std::string input;  // the input's name
    std::string text;   // the refused text as given
    // What the form's field check says of the text when it holds nothing but digits, points
    // and minus signs (the screens name that fault first).
    EntryFault fault = EntryFault::none;
    Accepted rule{0, 0, 0};
    double limit = 0;
    int trials = 0;
};

// The refusal in words: English as the command line, the API's error and the library say
// it ("\"7\" is not accepted (0 to 6)"), German as the screens and the page say it
// ("Zulässig sind nur 0 bis 6"). The input's name is not among the words.
BRIXO95_API std::string words(const Refusal& r, Language language);

// The code's name as the tests' tables write it: "not_a_number", "too_long", ...
BRIXO95_API const char* code_name(RefusalCode code);

// A rule in words: "0 to 6", "0 or 1", "at most 20000000"; "Zulässig sind nur 0 bis 6", ...
BRIXO95_API std::string rule_words(const Accepted& rule, Language language);

// Whether a text holds nothing but digits, points, commas, minus signs and blanks.
BRIXO95_API bool number_characters_only(std::string_view text);

}  // namespace brixo95
