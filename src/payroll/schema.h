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

// A value as the form's field would take it: blanks ignored, a comma as the point, then
// the field's checks (width, one point, a minus sign only at the start, places before the
// point). Empty text gives no value and no refusal; a refusal names `input`.
struct Entry {
    bool given = false;
    double value = 0;
    std::optional<Refusal> refusal;
};
BRIXO95_API Entry read_entry(std::string_view raw, const EntryLimits& limits, std::string_view input = {});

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
};
BRIXO95_API std::span<const InputField> input_fields();

// Whether a name is an input of a case: one of input_fields(), or kDirectionName.
BRIXO95_API bool is_input_name(std::string_view name);

// The refusal of a name that is not an input of a case.
BRIXO95_API Refusal no_input_refusal(std::string_view name);

// The inputs every case needs.
inline constexpr const char* kRequiredInputs[] = {"tax_class", "gross_wage"};

struct ResultField {
    const char* name;
    double Result::*member;
    const char* unit;
    const char* label;  // German, as the result sheet words it
    bool on_request;    // shown only when a face is asked for it
};

// Every result of results.h, in its order, each DM of the pay period.
#define BRIXO95_RESULT_FIELD(name, label, on_request) {#name, &Result::name, "DM", label, on_request},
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

// Net to gross adds the gross wage found (DM) and the trials run.
inline constexpr const char* kFoundGrossName = "found_gross";
inline constexpr const char* kTrialsName = "trials";

// ---- Income tax -----------------------------------------------------------------------

// The income tax screen's income field: DM per year.
inline constexpr const char* kIncomeName = "income";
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
