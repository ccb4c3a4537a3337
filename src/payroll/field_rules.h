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
// `integer_places` of them before the point.
struct EntryLimits {
    int width, integer_places;
};

// What the field's check of an entry of digits, points and minus signs finds wrong.
enum class EntryFault {
    none,
    two_points,       // more than one decimal point
    misplaced_minus,  // a second minus sign, or one not at the start
    too_many_places,  // more places before the point than the field allows
};

}  // namespace brixo95
