/*
 * Fits the core's number texts to the screens and printouts.
 */
#include "format/format.h"

#include <cmath>

namespace format {

std::string general_number(double v) {
    std::string s = brixo95::plain_number(v);
    return (s[0] == '-' ? s : " " + s) + " ";
}

std::string screen_mask(double v, int int_chars, int decimals) {
    const std::size_t width = static_cast<std::size_t>(brixo95::mask_width(int_chars, decimals));
    std::string s = brixo95::mask(v, int_chars, decimals);
    // Both tests are needed: a text for infinity or NaN could happen to have the right width.
    if (s.size() != width || !std::isfinite(v)) s.assign(width, '*');
    return s;
}

}  // namespace format
