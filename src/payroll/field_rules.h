#pragma once
// The rules of an input field: the values it accepts and how many characters it takes.
#include <cmath>
#include <string>

#include "export.h"

namespace brixo95 {

// Accepted values: min to max, in steps of `step` (0: any value between).
struct Accepted {
    double min, max, step;
    bool operator()(double v) const {
        return v >= min && v <= max && (step == 0 || std::floor(v / step) == v / step);
    }
    // The rule in words for a refusal message: "0 to 6", "0 or 1", "at most 20000000".
    BRIXO95_API std::string rule() const;
};

// How the form's field takes the value: at most `width` characters, at most
// `integer_places` of them before the point.
struct EntryLimits {
    int width, integer_places;
};

}  // namespace brixo95
