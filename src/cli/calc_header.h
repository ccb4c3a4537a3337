#pragma once
// calc's header against the case's inputs: no column that only looks like an input is
// passed over in silence, and no case is computed without its tax class and gross wage.
#include <string>
#include <vector>

namespace cli {

// Throws Failure for a column that is no input but looks like one (the same name but for
// case, `-`, `_` and blanks, within two edits of it, or the form's German label for it)
// unless `passed` names it, and for a `passed` name the header does not have.
void refuse_look_alikes(const std::vector<std::string>& header, const std::vector<std::string>& passed);

// Throws Failure when a required input has no column; returns the other inputs that have
// none, each with what it takes instead ("pay_period_table 1", "taxable_wage = gross_wage").
std::vector<std::string> defaulted_inputs(const std::vector<std::string>& input_columns);

}  // namespace cli
