#pragma once
// The input fields of a payroll case by name, with the values the net pay form accepts for
// each and the adjustments it makes to an accepted value. The form, the command line and
// the Python module all check a case against this one table.
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "export.h"
#include "payroll_case.h"

namespace payroll {

// Accepted values: min to max, in steps of `step` (0: any value between).
struct Accepted {
    double min, max, step;
    bool operator()(double v) const {
        return v >= min && v <= max && (step == 0 || whole(step == 1 ? v : v / step));  // v / 1 is v
    }
    // floor(q) == q, by the integer conversion where q has a fraction at all (floor is a
    // call without SSE 4.1, and every value of every case is checked here).
    static bool whole(double q) {
        if (!(std::fabs(q) < 4503599627370496.0)) return std::floor(q) == q;  // 2^52: whole already, or not finite
        return static_cast<double>(static_cast<long long>(q)) == q;
    }
    // The rule in words for a refusal message: "0 to 6", "0 or 1", "at most 20000000".
    BRIXO95_API std::string rule() const;
};

// How the form's field takes the value: at most `width` characters, at most
// `integer_places` of them before the point (format/number_entry.h).
struct EntryLimits {
    int width, integer_places;
};

struct CaseInput {
    const char* name;  // the field's name in the code, e.g. "gross_wage"
    double PayrollCase::*member;
    Accepted accepted;
    EntryLimits entry;
    const char* unit;  // "DM of the pay period", "choice", "0 or 1", ...
};

// The numeric input fields in the form's order (the direction is not among them).
BRIXO95_API std::span<const CaseInput> case_inputs();

// The input field of that name or member; nullptr when there is none.
BRIXO95_API const CaseInput* find_case_input(std::string_view name);
BRIXO95_API const CaseInput* find_case_input(double PayrollCase::*member);

// What the form does with an accepted value before it keeps it: a day or week count of 0
// counts as 1, a negative Freibetrag or Versorgungsbezug counts as 0.
BRIXO95_API double adjusted_case_input(double PayrollCase::*member, double value);

// Which inputs a caller gave: bit k stands for case_inputs()[k].
using GivenInputs = std::uint32_t;
inline constexpr GivenInputs given_input(std::size_t k) { return GivenInputs{1} << k; }

// The form's tests and adjustments over a case whose given inputs are set, field by field
// from the top, as leaving its last field runs them: the day or week count is tested only
// for the day and week tables and the two wages not in net to gross (the form does not
// visit them there); a wage not given takes over the one above it, as Enter on its
// untouched field does. A refused value stays as it was. Returns the refused inputs as
// bits of GivenInputs (0: the case can be computed).
BRIXO95_API GivenInputs settle_case_inputs(PayrollCase& c, GivenInputs given);

}  // namespace payroll
