#include "screen/format.h"

#include <cmath>
#include <cstdio>

namespace fmt {

std::string plain_number(double v) {
    if (v == 0 || !std::isfinite(v)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", v);  // 16 significant digits
    // Parse mantissa digits and exponent from d.ddddddddddddddde±XX.
    std::string s(buf);
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    auto epos = s.find('e');
    int exponent = std::stoi(s.substr(epos + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent >= 16 || exponent < -17) {  // beyond what the screens can enter
        std::snprintf(buf, sizeof buf, "%.15G", v);
        return buf;
    }
    if (exponent < 0) {
        out = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= int_len) {
            out = digits + std::string(int_len - digits.size(), '0');
        } else {
            out = digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return negative ? "-" + out : out;
}

std::string general_number(double v) {
    std::string s = plain_number(v);
    return (s[0] == '-' ? s : " " + s) + " ";
}

std::string mask(double v, int int_chars, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s(buf);
    int width = int_chars + (decimals > 0 ? decimals + 1 : 0);
    if (static_cast<int>(s.size()) > width) return "%" + s;
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

}  // namespace fmt
