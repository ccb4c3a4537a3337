#pragma once
// Values on the command line read as the form's number fields read them.
#include <string>
#include <string_view>

#include "payroll/case_inputs.h"

namespace cli {

// A value as the form's field would take it: blanks ignored, a comma as the point, then
// the field's checks. Empty text gives no value and no error.
struct Entry {
    bool given = false;
    double value = 0;
    std::string error;  // what is wrong, in words, starting with the quoted text
};

Entry read_entry(std::string_view raw, const payroll::EntryLimits& limits);

std::string in_quotes(std::string_view text);
std::string trimmed(std::string_view s);

}  // namespace cli
