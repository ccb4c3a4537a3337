#pragma once
// The schema of a case: every input and result by name, with its member, unit, field width
// and rule, and the one reading of a value as text with its refusal messages. The form,
// the command line, the module and every other face read, check and name through it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export.h"
#include "field_rules.h"
#include "refusals.h"
#include "types.h"

namespace brixo95 {

// ---- Values as text -------------------------------------------------------------------

// How a face's text is read as a number.
enum class NumberReading {
    form,    // as the form's field: a point or a comma as the decimal point (the screens; a
             // number a face got as a number, written as entry_text or Decimal's text)
    point,   // a text where the point is the decimal separator (plain CSV, arguments, JSON and
             // Python strings): as the form, but "4.000" is refused as ambiguous, since an
             // amount has two places and a German reader means a thousand
    german,  // German: the comma is the decimal separator, points group three digits each
             // ("4.000", "1.234.567,89", "4.000,00"); any other point is refused
};

// A value as the form's field would take it: blanks ignored, a comma as the point, then
// the field's checks (width, one point, a minus sign only at the start, places before the
// point). Empty text gives no value and no refusal; a refusal names `input`. A German
// number's grouping points do not count against the field's width.
struct Entry {
    bool given = false;
    double value = 0;
    std::optional<Refusal> refusal;
};
BRIXO95_API Entry read_entry(std::string_view raw, const EntryLimits& limits, std::string_view input = {},
                             NumberReading reading = NumberReading::form);

// A number as it would be typed: the shortest decimal text that reads back to it, without
// an exponent ("4000", "0.5", "-200.25"). Faces that get numbers check them by this text.
BRIXO95_API std::string entry_text(double v);

// The refusal of an entered text the input's rule does not accept: "\"8\" is not accepted (0 to 6)".
BRIXO95_API Refusal not_accepted(std::string_view input, std::string_view text, const Accepted& rule);

// The refusal of a case without a value that every case needs (tax_class, gross_wage).
BRIXO95_API Refusal not_given(std::string_view input);

// A text of the input in double quotes for a message, its control characters and bytes
// that are no UTF-8 written as escapes ("\x1b]0;...\x07").
BRIXO95_API std::string in_quotes(std::string_view text);
BRIXO95_API std::string trimmed(std::string_view s);

// ---- The case -------------------------------------------------------------------------

// The input naming the calculation's direction: "0" (or nothing) gross to net, "1" net to gross.
inline constexpr const char* kDirectionName = "direction";
BRIXO95_API Refusal direction_refusal(std::string_view text);

// The numeric inputs of a case in the form's order (the direction is not among them): the
// name, the values accepted, the field's width and places, the unit.
struct InputField {
    const char* name;  // "gross_wage"
    Accepted accepted;
    EntryLimits entry;
    const char* unit;  // "DM of the pay period", "choice", "0 or 1", ...
    const char* label;  // German, the form's label as shown ("Rentenversich.pfl.")
    const char* names;  // German and common names meaning it as a heading, separated by |
};
BRIXO95_API std::span<const InputField> input_fields();

// Whether a name is an input of a case: one of input_fields(), or kDirectionName.
BRIXO95_API bool is_input_name(std::string_view name);

// The refusal of a name that is not an input of a case.
BRIXO95_API Refusal no_input_refusal(std::string_view name);

// ---- Column headings -------------------------------------------------------------------

// A heading as names are compared: lower case, without blanks, -, _, . and /, and ä ö ü ß
// as ae oe ue ss ("Kinderfreibeträge" and "KINDERFREIBETRAEGE" are one name).
BRIXO95_API std::string folded_heading(std::string_view heading);

// Whether a heading is one of `names` (separated by |), folded.
BRIXO95_API bool heading_is(std::string_view heading, std::string_view names);

// The German names of the direction, of the sheets' heading and of a person's name.
inline constexpr const char* kDirectionNames = "Richtung|Rechenrichtung|Berechnungsrichtung";
inline constexpr const char* kHeadingName = "heading";
inline constexpr const char* kHeadingNames = "Überschrift|Kopfzeile";
inline constexpr const char* kPersonNames = "Name|Mitarbeiter|Mitarbeiterin|Arbeitnehmer|Arbeitnehmerin";

// The input a column heading names: the input's name as it is ("tax_class"), or one of its
// German names folded ("Steuerklasse", "STKL", "Kinderfreibetraege"); kDirectionName for
// the direction; nullptr when it names none.
BRIXO95_API const char* input_of_heading(std::string_view heading);

// The refusal of a heading whose column means an input in another form, with a hint how to
// give it: a denomination ("Konfession") for church_taxable, a number of children
// ("Kinder", "Anzahl Kinder") for child_allowances.
BRIXO95_API std::optional<Refusal> other_form_refusal(std::string_view heading);

// The inputs every case needs.
inline constexpr const char* kRequiredInputs[] = {"tax_class", "gross_wage"};

struct ResultField {
    const char* name;
    double Result::*member;
    const char* unit;
    const char* label;    // German, as the result sheet words it
    const char* heading;  // German, as a column of output is headed
    bool on_request;      // shown only when a face is asked for it
};

// Every result of results.h, in its order, each DM of the pay period.
#define BRIXO95_RESULT_FIELD(name, label, heading, on_request) {#name, &Result::name, "DM", label, heading, on_request},
inline constexpr ResultField kResultTable[] = {BRIXO95_RESULTS(BRIXO95_RESULT_FIELD)};
#undef BRIXO95_RESULT_FIELD

inline constexpr std::size_t kShownResultCount = [] {
    std::size_t n = 0;
    for (const ResultField& f : kResultTable) n += f.on_request ? 0 : 1;
    return n;
}();

// The results every face shows unasked (the amounts of `brixo95 calc`, the module, the
// API and the result sheet), in the table's order.
BRIXO95_API std::span<const ResultField> result_fields();
// With employer, those and after them the results shown only on request: the employer's
// shares and total cost (calc --employer, ?employer=1, employer=True, the page).
BRIXO95_API std::span<const ResultField> result_fields(bool employer);

// Net to gross adds the gross wage found (DM) and the trials run; their German headings.
inline constexpr const char* kFoundGrossName = "found_gross";
inline constexpr const char* kTrialsName = "trials";
inline constexpr const char* kFoundGrossHeading = "Bruttolohn (gefunden)";
inline constexpr const char* kTrialsHeading = "Versuche";

// ---- Income tax -----------------------------------------------------------------------

// The income tax screen's income field: DM per year.
inline constexpr const char* kIncomeName = "income";
inline constexpr const char* kIncomeLabel = "Einkommen";
inline constexpr EntryLimits kIncomeEntry{13, 9};

// ---- Company pension comparison (Direktversicherung) ------------------------------------

struct PensionInput {
    const char* name;
    const char* unit;
    Accepted accepted;  // the contribution must besides not exceed the case's gross wage
    EntryLimits entry;
};
// The contribution's cap is the law's, 4200 DM.
BRIXO95_API extern const PensionInput kDirectInsuranceContribution;
inline constexpr PensionInput kDirectInsuranceLiable{"direct_insurance_liable", "0 or 1", {0, 1, 1}, {2, 1}};

// The contribution's whole rule: 0 to 4200 whatever the pay period, and not above the
// gross wage it is paid out of. `text` is the contribution as given, for the refusal.
BRIXO95_API std::optional<Refusal> contribution_refusal(double contribution, double gross_wage, std::string_view text);

// A field of the comparison as its window reads it, before the case is known (so the
// contribution's bound by the gross wage waits for the comparison): its value and its text
// as given, or the refusal.
struct PensionEntry {
    double value = 0;
    std::string text;
    std::optional<Refusal> refusal;
};
BRIXO95_API PensionEntry read_pension_input(const PensionInput& input, std::string_view text, NumberReading reading);
inline bool contribution_accepted(double contribution, double gross_wage) {
    return kDirectInsuranceContribution.accepted(contribution) && contribution <= gross_wage;
}

struct PensionFigure {
    const char* name;
    double Savings::*member;
};
// The figures of the savings window in the order of Direkt.dat, DM; effective_cost follows them.
BRIXO95_API std::span<const PensionFigure> pension_figures();
inline constexpr const char* kEffectiveCostName = "effective_cost";

}  // namespace brixo95
