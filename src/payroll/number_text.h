#pragma once
// Numbers as text, the same under every locale: the forms of C's printf and strtod in the
// "C" locale, whatever locale the program or its host has set.
#include <optional>
#include <string>
#include <string_view>

namespace payroll {

// printf's "%.*e": d.ddde+XX with `precision` digits after the point.
std::string scientific_text(double v, int precision);
// The same form with the fewest digits that read back as v (64.26 as 6.426e+01).
std::string shortest_scientific_text(double v);
// printf's "%.*g".
std::string general_text(double v, int precision);
// printf's "%.*f".
std::string fixed_text(double v, int decimals);

// strtod's value of a whole text in C's decimal form (optional minus, digits with an
// optional point, optional exponent); nothing when the text is not such a number or its
// value lies outside the normal doubles, where strtod reports ERANGE.
std::optional<double> decimal_value(std::string_view text);

}  // namespace payroll
