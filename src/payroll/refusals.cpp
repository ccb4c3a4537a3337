/*
 * Turns a Refusal, a code with its parameters, into the sentence a user reads. words() picks the
 * language and hands over to english() or german(), two switches over the same codes, so a new
 * code needs a case in both and a name in kCodeNames. Sentences about an input's rule get their
 * range from rule_words(), which the public interface also offers alone. What r.limit means
 * depends on the code: a width, a bound or a wanted net wage. No state is kept between calls.
 */
#include "payroll/refusals.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "payroll/amount_text.h"
#include "payroll/number_text.h"
#include "payroll/schema.h"

namespace brixo95 {

namespace {

// The screens' words for what their number fields refuse.
constexpr const char* kOnlyDigits = "Es sind nur numerische Zeichen zulässig";
// Speaks of a comma although the code is two_points: read_entry turns commas into points before
// the check, so "1,2,3" and "1.2.3" end in the same refusal.
constexpr const char* kOnePoint = "Nur 1 Komma kann eingegeben werden";
constexpr const char* kOneMinus = "Es ist nur 1 Minuszeichen am Anfang zulässig";
// Serves two codes, too_many_places and, when the field check found no other fault, too_long.
constexpr const char* kTooManyPlaces = "zu viele Vorkommastellen oder falsche Eingabe";

// The German form only swaps the point for a comma and groups no thousands, so 0.5 reads "0,5" and
// 20000000 stays "20000000".
std::string number(double v, Language language) {
    std::string s = payroll::general_text(v, 10);
    if (language == Language::german)
        for (char& c : s)
            if (c == '.') c = ',';
    return s;
}

std::string quoted(const Refusal& r) { return in_quotes(r.text); }

// Limits are doubles, and std::to_string would write a width of 8 as "8.000000"; the cast makes it
// "8". A fraction would be cut off, and the value has to fit a long long, so infinity must not
// come here.
std::string count(double v) { return std::to_string(static_cast<long long>(v)); }

// Starts from the same sheet_amount() as the English sentence, so that both languages show the
// same figure and differ only in the separator.
std::string german_amount(double v) {
    std::string s = sheet_amount(v);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// The text without its blanks, as the faces read it.
std::string unblanked(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// "4.000" as a thousand ("4000") and as a number with places ("4.0", "4.25", "4.1250": a
// fourth place where all three are needed), with `point`.
std::pair<std::string, std::string> two_readings(const Refusal& r, char point) {
    const std::string t = unblanked(r.text);
    // The text must hold a point; read_entry raises ambiguous_point only for one point with
    // exactly three digits after it.
    const std::size_t at = t.find('.');
    // Trailing zeros go, but one digit stays: "4.000" gives "000", then "0", so the advice is
    // "4.0"; "4.250" gives "4.25". Three places are left only when the last is not zero, as in
    // "4.125". That gets a zero more, "4.1250", because read_entry would refuse three places again
    // as ambiguous.
    std::string places = t.substr(at + 1);
    while (places.size() > 1 && places.back() == '0') places.pop_back();
    if (places.size() == 3) places += '0';
    return {t.substr(0, at) + t.substr(at + 1), t.substr(0, at) + point + places};
}

// A German number with a point where a comma belongs ("4.5"): the same with the comma.
std::string with_comma(const Refusal& r) {
    std::string t = unblanked(r.text);
    // An empty result means there is no simple correction to offer: the text has a comma already,
    // or several points as in "1.23.456". The callers then leave the "write ..." part out. At
    // least one point must be there, or the index below would be npos; read_entry raises
    // german_number only for texts with a point.
    if (t.find(',') != std::string::npos || t.find('.') != t.rfind('.')) return {};
    t[t.find('.')] = ',';
    return t;
}

std::string english(const Refusal& r) {
    // There is no default case, so that a compiler which warns about unhandled enumerators can
    // point out a code without words. The empty string at the end is reached only by a value
    // outside the enumeration.
    switch (r.code) {
        case RefusalCode::not_a_number: return quoted(r) + " is not a number";
        case RefusalCode::too_long:
            return quoted(r) + " is longer than the form's field of " + count(r.limit) + " characters";
        case RefusalCode::two_points: return quoted(r) + " has more than one decimal point";
        case RefusalCode::misplaced_minus: return quoted(r) + " may have one minus sign, at the start";
        case RefusalCode::too_many_places:
            return quoted(r) + " has more than " + count(r.limit) + " places before the point (a minus sign counts as one)";
        case RefusalCode::not_accepted: return quoted(r) + " is not accepted (" + rule_words(r.rule, Language::english) + ")";
        case RefusalCode::not_given: return "no value given (every case needs one)";
        case RefusalCode::direction: return quoted(r) + " is not accepted (0 gross to net, 1 net to gross)";
        // No quoted text here: no_input_refusal() fills in only the input's name and leaves r.text
        // empty, so quoting it would show a bare pair of quotation marks.
        case RefusalCode::no_input: return "is no input of a case (tax_class, gross_wage, ...)";
        case RefusalCode::no_income: return quoted(r) + " is no income";
        case RefusalCode::no_value: return "no value";
        case RefusalCode::no_table: return quoted(r) + " is no table (" + rule_words(r.rule, Language::english) + ")";
        case RefusalCode::above_table_max: return quoted(r) + " is above " + number(r.limit, Language::english);
        case RefusalCode::contribution:
            // The wage is named but not given as a number, because r.limit is infinity when the
            // refusal comes from read_pension_input(), which knows no gross wage.
            return quoted(r) + " is not accepted (" + rule_words(r.rule, Language::english) + ", and not above gross_wage)";
        case RefusalCode::net_to_gross_comparison: return "the comparison is for gross to net only";
        case RefusalCode::no_match:
            // Here r.limit is the net wage that was asked for, not a bound.
            return "no gross wage gives the net wage " + sheet_amount(r.limit) + " (the search gave up after " +
                   std::to_string(r.trials) + " trials)";
        case RefusalCode::heading:
            return "at most " + count(r.limit) + " characters of code page 437 (no control characters)";
        case RefusalCode::heading_control_character: return quoted(r) + " holds a control character, which cannot be typed";
        case RefusalCode::heading_not_in_code_page: return quoted(r) + " holds a character that code page 437 does not have";
        case RefusalCode::heading_too_long:
            return quoted(r) + " is longer than the form's heading field of " + count(r.limit) + " characters";
        case RefusalCode::ambiguous_point: {
            const auto [thousand, places] = two_readings(r, '.');
            return quoted(r) + " is ambiguous: write " + thousand + " or " + places;
        }
        case RefusalCode::german_number: {
            const std::string comma = with_comma(r);
            return quoted(r) + " is no number as German writes it: " + (comma.empty() ? "" : "write " + comma + "; ") +
                   "the comma is the decimal separator, points only group three digits (1.234,56)";
        }
        case RefusalCode::column_means_other:
            // r.input selects the advice. other_form_refusal() sets only church_taxable and
            // child_allowances, so whatever is not the first is worded as the second; a third kind
            // of column needs a branch of its own here and in german().
            if (r.input == "church_taxable")
                return "the column " + quoted(r) + " names a denomination (ev, rk, -): give church_taxable "
                       "(Kirchensteuerpflicht) 0 or 1";
            return "the column " + quoted(r) + " gives a number of children, which is not a number of child "
                   "allowances: give child_allowances (Zahl der Kinderfreibeträge)";
        case RefusalCode::setting_name:
            return quoted(r) + " cannot be a fund's name: at most " + count(r.limit) +
                   " characters of code page 437, no control character and no double quote (Stamm.dat could not keep it)";
        // Not quoted, since r.text describes the kind of value and is not something the user
        // typed.
        case RefusalCode::wrong_type: return r.text + " is no value (give a string or a number)";
    }
    return {};
}

// The screens name the field check's fault before the text's other faults.
const char* entry_german(const Refusal& r, const char* otherwise) {
    // read_entry stores the field check's fault even when it refuses the text for another reason.
    // A text that is too long and also has two points is thus worded by its points here, while
    // english() words the code and speaks of the length. If the text holds a letter the check is
    // not run, the fault stays none and `otherwise` is used.
    switch (r.fault) {
        case EntryFault::none: break;
        case EntryFault::two_points: return kOnePoint;
        case EntryFault::misplaced_minus: return kOneMinus;
        case EntryFault::too_many_places: return kTooManyPlaces;
    }
    return otherwise;
}

std::string german(const Refusal& r) {
    switch (r.code) {
        case RefusalCode::not_a_number: return entry_german(r, kOnlyDigits);
        case RefusalCode::too_long: return entry_german(r, kTooManyPlaces);
        case RefusalCode::two_points: return kOnePoint;
        case RefusalCode::misplaced_minus: return kOneMinus;
        case RefusalCode::too_many_places: return kTooManyPlaces;
        case RefusalCode::not_accepted:
        case RefusalCode::no_table: return rule_words(r.rule, Language::german);
        case RefusalCode::not_given:
            if (r.input == "tax_class") return "Bitte die Steuerklasse eingeben";
            if (r.input == "gross_wage") return "Bitte den Lohn eingeben";
            [[fallthrough]];  // (every case needs only those two)
        case RefusalCode::no_value: return "Bitte einen Wert eingeben";
        case RefusalCode::direction:
            // A direction is compared as text, so two kinds of mistake arrive here: "x" holds a
            // character no number field takes, while "2" or "1.0" is made of permitted characters
            // and gets the list of directions instead.
            if (!number_characters_only(r.text)) return kOnlyDigits;
            return "Zulässig sind nur 0 (Brutto ──> Netto) und 1 (Netto ──> Brutto)";
        case RefusalCode::no_input: return "Unbekannte oder doppelte Angabe";
        case RefusalCode::no_income: return "Bitte das Einkommen eingeben";
        case RefusalCode::above_table_max: return "Zulässig sind höchstens " + number(r.limit, Language::german);
        case RefusalCode::contribution:
            return "Zulässig sind " + number(r.rule.min, Language::german) + " bis " + number(r.rule.max, Language::german) +
                   " DM, höchstens der Bruttolohn";
        case RefusalCode::net_to_gross_comparison: return "Bei Netto ──> Brutto gibt es keinen Vergleich";
        case RefusalCode::no_match:
            return "Kein Bruttolohn ergibt den Nettolohn " + german_amount(r.limit) + " (Suche nach " +
                   std::to_string(r.trials) + " Versuchen beendet)";
        case RefusalCode::heading: return "Höchstens " + count(r.limit) + " Zeichen, nur Zeichen des PC-Zeichensatzes";
        case RefusalCode::heading_control_character: return "Steuerzeichen können nicht eingegeben werden";
        case RefusalCode::heading_not_in_code_page: return "Nur Zeichen des PC-Zeichensatzes";
        case RefusalCode::heading_too_long: return "Höchstens " + count(r.limit) + " Zeichen";
        case RefusalCode::ambiguous_point: {
            const auto [thousand, places] = two_readings(r, ',');
            return quoted(r) + " ist mehrdeutig: " + thousand + " oder " + places + " schreiben";
        }
        case RefusalCode::german_number: {
            const std::string comma = with_comma(r);
            return quoted(r) + " ist keine Zahl in deutscher Schreibweise: " +
                   (comma.empty() ? "" : comma + " schreiben; ") +
                   "das Komma trennt die Dezimalstellen, Punkte nur Dreiergruppen (1.234,56)";
        }
        case RefusalCode::column_means_other:
            if (r.input == "church_taxable")
                return "Die Spalte " + quoted(r) + " nennt die Konfession (ev, rk, -): bitte Kirchensteuerpflicht 0 "
                       "oder 1 angeben";
            return "Die Spalte " + quoted(r) + " gibt die Zahl der Kinder an, nicht die der Kinderfreibeträge: bitte "
                   "Zahl der Kinderfreibeträge angeben";
        case RefusalCode::setting_name:
            return "Höchstens " + count(r.limit) + " Zeichen des PC-Zeichensatzes, ohne Anführungszeichen";
        case RefusalCode::wrong_type: return "Bitte eine Zahl eingeben";
    }
    return {};
}

// Indexed by the enumerator's value, so the names must stand in the order of RefusalCode. The
// array's size follows from the list.
constexpr const char* kCodeNames[] = {
    "not_a_number", "too_long", "two_points", "misplaced_minus", "too_many_places", "not_accepted",
    "not_given", "direction", "no_input", "no_income", "no_value", "no_table", "above_table_max",
    "contribution", "net_to_gross_comparison", "no_match", "heading", "heading_control_character",
    "heading_not_in_code_page", "heading_too_long", "ambiguous_point", "german_number", "column_means_other",
    "setting_name", "wrong_type",
};
// Compares counts only: a forgotten name stops the build, two swapped names do not. The count is
// taken from wrong_type, which is why that code has to stay the last.
static_assert(std::size(kCodeNames) == static_cast<std::size_t>(RefusalCode::wrong_type) + 1, "a name for every code");

}  // namespace

// Indexes without a bounds test; the code must be one of the enumerators.
const char* code_name(RefusalCode code) { return kCodeNames[static_cast<std::size_t>(code)]; }

std::string words(const Refusal& r, Language language) {
    // Any language other than german gets the English words.
    return language == Language::german ? german(r) : english(r);
}

// Goes from the narrowest form of rule to the widest, and the first match wins. Step 1 from 0 to 1
// gives "0 or 1", step 1 from 0 to 6 gives "0 to 6", and step 0.5 from 0 to 9 gives "0 to 9 in
// steps of 0.5", in German "0,5".
std::string rule_words(const Accepted& a, Language language) {
    const bool de = language == Language::german;
    const std::string from = number(a.min, language), to = number(a.max, language);
    // Has to come before the general test for step 1, which would otherwise word a yes-or-no input
    // as "0 to 1".
    if (a.step == 1 && a.min == 0 && a.max == 1) return de ? "Zulässig sind nur 0 und 1" : "0 or 1";
    if (a.step == 1) return de ? "Zulässig sind nur " + from + " bis " + to : from + " to " + to;
    if (a.step != 0)
        return de ? "Zulässig sind nur " + from + " bis " + to + " in Schritten von " + number(a.step, language)
                  : from + " to " + to + " in steps of " + number(a.step, language);
    // Step 0 stands for a rule without steps. From here on the bounds may be infinite, and the
    // isfinite tests keep an infinite one out of the sentence.
    if (std::isfinite(a.min) && std::isfinite(a.max)) return de ? "Zulässig sind nur " + from + " bis " + to : from + " to " + to;
    if (std::isfinite(a.max)) return de ? "Zulässig sind höchstens " + to : "at most " + to;
    return de ? "Dieser Wert ist nicht zulässig" : "any number";
}

// Tests characters, not form: "--1,,2" passes, and so does an empty text, so read_entry asks
// separately for a digit. A line break is not among the blanks, and the bytes of an umlaut fail as
// well.
bool number_characters_only(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == ' ' || c == '\t')) return false;
    return true;
}

}  // namespace brixo95
