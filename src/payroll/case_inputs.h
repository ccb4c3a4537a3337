#pragma once
// The input fields of a payroll case by name, with the values the net pay form accepts for
// each and the adjustments it makes to an accepted value. The form, the command line and
// the Python module all check a case against this one table.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "field_rules.h"
#include "payroll_case.h"

namespace payroll {

using brixo95::Accepted;
using brixo95::EntryLimits;

struct CaseInput {
    const char* name;  // the field's name in the code, e.g. "gross_wage"
    double PayrollCase::*member;
    Accepted accepted;
    EntryLimits entry;
    const char* unit;  // "DM of the pay period", "choice", "0 or 1", ...
    const char* label;  // German, the form's label as shown ("Rentenversich.pfl.")
    // German and common names that mean it as a column heading, separated by |; the label
    // is one of them.
    const char* names;
};

// The numeric input fields in the form's order (the direction is not among them).
std::span<const CaseInput> case_inputs();

// The input field of that name or member; nullptr when there is none.
const CaseInput* find_case_input(std::string_view name);
const CaseInput* find_case_input(double PayrollCase::*member);

// What the form does with an accepted value before it keeps it: a day or week count of 0
// counts as 1, a negative Freibetrag or Versorgungsbezug counts as 0.
double adjusted_case_input(double PayrollCase::*member, double value);

// Which inputs a caller gave: bit k stands for case_inputs()[k].
using GivenInputs = std::uint32_t;
inline constexpr GivenInputs given_input(std::size_t k) { return GivenInputs{1} << k; }

// The form's tests and adjustments over a case whose given inputs are set, field by field
// from the top, as leaving its last field runs them: the day or week count is tested only
// for the day and week tables and the two wages not in net to gross (the form does not
// visit them there); a wage not given takes over the one above it, as Enter on its
// untouched field does. A refused value stays as it was. Returns the refused inputs as
// bits of GivenInputs (0: the case can be computed).
GivenInputs settle_case_inputs(PayrollCase& c, GivenInputs given);

}  // namespace payroll
