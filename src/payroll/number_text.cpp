#include "payroll/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace payroll {
namespace {

std::string chars(double v, std::chars_format form, int precision) {
    // Enough for the widest fixed form of a double with a few hundred decimals.
    char buf[1100];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, form, precision);
    if (r.ec != std::errc{}) return {};
    return std::string(buf, r.ptr);
}

}  // namespace

std::string scientific_text(double v, int precision) { return chars(v, std::chars_format::scientific, precision); }
std::string shortest_scientific_text(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string();
}
std::string general_text(double v, int precision) { return chars(v, std::chars_format::general, precision); }
std::string fixed_text(double v, int decimals) { return chars(v, std::chars_format::fixed, decimals); }

std::optional<double> decimal_value(std::string_view text) {
    double v = 0;
    const char* const end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (r.ec != std::errc{} || r.ptr != end || !std::isfinite(v)) return std::nullopt;
    // strtod calls a result below the normal doubles out of range as well.
    if (v != 0 && std::fabs(v) < std::numeric_limits<double>::min()) return std::nullopt;
    return v;
}

}  // namespace payroll
