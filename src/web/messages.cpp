/*
 * Finds the German sentence for a refused input by repeating the checks in a fixed order and
 * returning the first that fits. The raw text is cleaned first, then tested for stray characters,
 * emptiness, number form and width. Only a value that passes all of these is answered with the
 * rule of its field, so the caller must already know that the value was refused.
 */
#include "web/messages.h"

#include <cmath>
#include <cstdio>

#include "payroll/number_entry.h"
#include "payroll/case_inputs.h"
#include "payroll/schema.h"

namespace web {

namespace {

// The screens' texts of the four number checks.
constexpr const char* kOnlyDigits = "Es sind nur numerische Zeichen zulässig";
constexpr const char* kOnePoint = "Nur 1 Komma kann eingegeben werden";
constexpr const char* kOneMinus = "Es ist nur 1 Minuszeichen am Anfang zulässig";
constexpr const char* kTooManyPlaces = "zu viele Vorkommastellen oder falsche Eingabe";

// Ten significant digits without trailing zeros: 0.5 gives "0,5" and 1950.0 gives "1950".
std::string german_number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// The cases run from narrow to wide: a 0/1 flag would also match the plain step of 1 below it. A
// step of 0 means no grid, and then only a finite maximum is named.
std::string german_rule(const payroll::Accepted& a) {
    if (a.step == 1 && a.min == 0 && a.max == 1) return "Zulässig sind nur 0 und 1";
    if (a.step == 1) return "Zulässig sind nur " + german_number(a.min) + " bis " + german_number(a.max);
    if (a.step != 0)
        return "Zulässig sind nur " + german_number(a.min) + " bis " + german_number(a.max) + " in Schritten von " +
               german_number(a.step);
    if (std::isfinite(a.max)) return "Zulässig sind höchstens " + german_number(a.max);
    return "Dieser Wert ist nicht zulässig";
}

std::string missing(const std::string& name) {
    if (name == "tax_class") return "Bitte die Steuerklasse eingeben";
    if (name == "gross_wage") return "Bitte den Lohn eingeben";
    if (name == "income") return "Bitte das Einkommen eingeben";
    return "Bitte einen Wert eingeben";
}

}  // namespace

std::string german_message(const std::string& name, const std::optional<std::string>& raw) {
    std::string text;
    bool digit = false;
    if (raw)
        for (char c : *raw) {
            // Blanks are dropped and a comma becomes a point, so "1 234,5" is checked as "1234.5".
            if (c == ' ' || c == '\t') continue;
            if (c == ',') c = '.';
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return kOnlyDigits;
            digit = digit || (c >= '0' && c <= '9');
            text += c;
        }
    if (text.empty()) return missing(name);
    if (name == "direction") return "Zulässig sind nur 0 (Brutto ──> Netto) und 1 (Netto ──> Brutto)";
    const payroll::CaseInput* in = payroll::find_case_input(name);
    // A name without a case input is checked against the income entry's limits.
    const payroll::EntryLimits limits = in ? in->entry : brixo95::kIncomeEntry;
    switch (brixo95::check_number_entry(text, limits.integer_places)) {
        case brixo95::EntryFault::none: break;
        case brixo95::EntryFault::two_points: return kOnePoint;
        case brixo95::EntryFault::misplaced_minus: return kOneMinus;
        case brixo95::EntryFault::too_many_places: return kTooManyPlaces;
    }
    // Points and minus signs alone pass the character filter, so a text without a digit is caught
    // here.
    if (!digit) return kOnlyDigits;
    if (static_cast<int>(text.size()) > limits.width) return kTooManyPlaces;
    if (!in) return "Dieser Wert ist nicht zulässig";
    return german_rule(in->accepted);
}

}  // namespace web
