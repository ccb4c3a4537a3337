#pragma once
// The schema of a case: every input and result by name, with its member, unit, field width
// and rule, and the one reading of a value as text with its refusal messages. The form,
// the command line, the module and every other face read, check and name through it.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "case_inputs.h"
#include "export.h"
#include "law.h"
#include "pension_savings.h"
#include "refusals.h"
#include "types.h"

namespace brixo95 {

using payroll::Accepted;
using payroll::CaseInput;
using payroll::case_inputs;
using payroll::EntryLimits;
using payroll::find_case_input;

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

// Whether a name is an input of a case: one of case_inputs(), or kDirectionName.
inline bool is_input_name(std::string_view name) { return name == kDirectionName || find_case_input(name) != nullptr; }

// The refusal of a name that is not an input of a case.
BRIXO95_API Refusal no_input_refusal(std::string_view name);

// The inputs every case needs.
inline constexpr const char* kRequiredInputs[] = {"tax_class", "gross_wage"};

struct ResultField {
    const char* name;
    double Result::*member;
    const char* unit;
    const char* label;                     // German, as the result sheet words it
    double payroll::PayrollCase::*record;  // where the form's record keeps it
    bool on_request;                       // shown only when a face is asked for it
};

// Every result of results.h, in its order, each DM of the pay period.
#define BRIXO95_RESULT_FIELD(name, label, on_request) \
    {#name, &Result::name, "DM", label, &payroll::PayrollCase::name, on_request},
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
inline constexpr PensionInput kDirectInsuranceContribution{"direct_insurance_contribution", "DM per pay period",
                                                           {0, payroll::law::kDirektversicherungCap, 0}, {11, 7}};
inline constexpr PensionInput kDirectInsuranceLiable{"direct_insurance_liable", "0 or 1", {0, 1, 1}, {2, 1}};

// The contribution's whole rule: 0 to 4200 whatever the pay period, and not above the
// gross wage it is paid out of. `text` is the contribution as given, for the refusal.
BRIXO95_API std::optional<Refusal> contribution_refusal(double contribution, double gross_wage, std::string_view text);
inline bool contribution_accepted(double contribution, double gross_wage) {
    return kDirectInsuranceContribution.accepted(contribution) && contribution <= gross_wage;
}

struct PensionFigure {
    const char* name;
    double payroll::Savings::*member;
};
// The figures of the savings window in the order of Direkt.dat, DM; effective_cost follows them.
BRIXO95_API std::span<const PensionFigure> pension_figures();
inline constexpr const char* kEffectiveCostName = "effective_cost";

// ---- Reading a case by name -----------------------------------------------------------

struct NamedText {
    std::string_view name, text;
};

// A case read from texts by name as the net pay form reads and checks it: every value
// entered as into its field, then the form's tests and adjustments from the top, a wage not
// given taking over the one above it. Names that are no input are not read. `errors` holds
// every refusal (in the order of the fields given, then of the form); the case can be
// computed when it is empty.
struct CaseReading {
    payroll::PayrollCase c;
    std::vector<InputError> errors;
};
BRIXO95_API CaseReading read_case(std::span<const NamedText> fields);

}  // namespace brixo95
