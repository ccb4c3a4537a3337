#pragma once
// The input fields of a payroll case by name, with the values the net pay form accepts for
// each and the adjustments it makes to an accepted value. The form, the command line and
// the Python module all check a case against this one table.
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "payroll/payroll_case.h"

namespace payroll {

// Accepted values: min to max, in steps of `step` (0: any value between).
struct Accepted {
    double min, max, step;
    bool operator()(double v) const {
        return v >= min && v <= max && (step == 0 || std::floor(v / step) == v / step);
    }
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
};

// The numeric input fields in the form's order (the direction is not among them).
std::span<const CaseInput> case_inputs();

// The field of that name or member; nullptr when there is none.
const CaseInput* find_case_input(std::string_view name);
const CaseInput* find_case_input(double PayrollCase::*member);

// What the form does with an accepted value before it keeps it: a day or week count of 0
// counts as 1, a negative Freibetrag or Versorgungsbezug counts as 0.
double adjusted_case_input(double PayrollCase::*member, double value);

}  // namespace payroll
