#pragma once
// The library's calculation over the form's record, for the faces inside the tree: the
// screens keep their form state in a PayrollCase, and the command line, the server and the
// module read their cases into one by name.
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "brixo95.h"
#include "case_inputs.h"
#include "payroll_case.h"

namespace brixo95 {

// ---- Reading a case by name -----------------------------------------------------------

struct NamedText {
    std::string_view name, text;
    NumberReading reading = NumberReading::point;
};

// A case read from texts by name as the net pay form reads and checks it: every value
// entered as into its field (in its reading; a German 0-or-1 input takes ja and nein too), then the form's tests and adjustments from the top, a wage not
// given taking over the one above it. Names that are no input are not read. `errors` holds
// every refusal (in the order of the fields given, then of the form); the case can be
// computed when it is empty.
struct CaseReading {
    payroll::PayrollCase c;
    std::vector<InputError> errors;
};
CaseReading read_case(std::span<const NamedText> fields);

// The case read so, computed as calculate computes typed inputs (its errors empty).
Result calculate(const CaseReading& reading, const Settings& settings, const TrialObserver& on_trial = {});
// Its proof, as explain gives that of typed inputs.
CaseProof explain(const CaseReading& reading, const Settings& settings);
// Many such cases (each as a reading without errors holds it), results[i] as calculate
// gives it for cases[i], bit for bit; the cases are worked in turns, which is quicker, and
// in place: afterwards each holds its pass, as calculate's copy of it does.
void calculate_cases(std::span<payroll::PayrollCase> cases, const Settings& settings, std::span<Result> results);

// ---- The form's record and the typed inputs -------------------------------------------

// Where the form's record keeps each result of results.h, under the same name.
#define BRIXO95_RESULT_RECORD(name, label, heading, on_request) &payroll::PayrollCase::name,
inline constexpr double payroll::PayrollCase::*kResultRecords[] = {BRIXO95_RESULTS(BRIXO95_RESULT_RECORD)};
#undef BRIXO95_RESULT_RECORD
static_assert(std::size(kResultRecords) == std::size(kResultTable));

// The record's member of a result of kResultTable or result_fields().
constexpr double payroll::PayrollCase::*record_of(const ResultField& f) {
    for (std::size_t k = 0; k < std::size(kResultTable); ++k)
        if (kResultTable[k].member == f.member) return kResultRecords[k];
    return nullptr;
}

Inputs inputs_of(const payroll::PayrollCase& form);
payroll::PayrollCase case_of(const Inputs& inputs);
// Takes a result into the form's record as the screens show it: the amounts and, after a
// search, the found gross and the last trial's taxable and insurable wage (gross_wage keeps
// the wanted net).
void take_result(payroll::PayrollCase& form, const Result& result);

}  // namespace brixo95
