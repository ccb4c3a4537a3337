/*
 * Tests a typed number against a field's rules and converts it to a double. The check belongs
 * before the conversion, which reports no fault and simply stops at the first character that does
 * not fit.
 */
#include "payroll/number_entry.h"

#include <charconv>
#include <cmath>

namespace brixo95 {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

EntryFault check_number_entry(std::string_view entry, int integer_places) {
    int points = 0, minus = 0, before_point = 0;
    for (std::size_t i = entry.size(); i-- > 0;) {
        const char ch = entry[i];
        if (ch == '.' && ++points > 1) return EntryFault::two_points;
        if (ch == '-' && ++minus > 1) return EntryFault::misplaced_minus;
        // The scan runs backwards, so once a point is seen the remaining characters stand before
        // it: "-12.5" counts 3.
        if ((is_digit(ch) || ch == '-') && points > 0) ++before_point;
    }
    if (minus == 1 && entry.front() != '-') return EntryFault::misplaced_minus;
    int places = before_point;
    // The point counts here too, so ".5" takes 2 places.
    if (places == 0)  // no point, or nothing before it: the whole entry counts
        for (char ch : entry)
            if (is_digit(ch) || ch == '.' || ch == '-') ++places;
    return places > integer_places ? EntryFault::too_many_places : EntryFault::none;
}

double number_of_entry(std::string_view entry) {
    std::size_t i = 0;
    if (i < entry.size() && entry[i] == '-') ++i;
    while (i < entry.size() && is_digit(entry[i])) ++i;
    if (i < entry.size() && entry[i] == '.') {
        ++i;
        while (i < entry.size() && is_digit(entry[i])) ++i;
    }
    // The exact decimal conversion of the typed number (strtod's, without its locale).
    double v = 0;
    // On failure v keeps its 0, so an empty entry or a lone "-" gives 0.
    std::from_chars(entry.data(), entry.data() + i, v);
    return v == 0 ? 0.0 : v;  // "-0" is no negative number
}

bool fits_integer_places(double v, int integer_places) {
    int places = v < 0 ? 1 : 0;
    // Stopping once the limit is passed also ends the loop for infinity, which division never
    // brings below 1.
    for (double whole = std::floor(std::fabs(v)); whole >= 1 && places <= integer_places; whole = std::floor(whole / 10))
        ++places;
    return places <= integer_places;
}

}  // namespace brixo95
