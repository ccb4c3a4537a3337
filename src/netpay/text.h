#pragma once
// Small helpers for the fixed-width texts of the net pay screens (UTF-8 literals).
#include <string>
#include <string_view>

namespace netpay {

// Characters shown, not bytes: "ä" or "─" is one cell.
inline int shown_width(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The text filled up with blanks to `width` cells.
inline std::string padded(std::string_view utf8, int width) {
    std::string out(utf8);
    const int missing = width - shown_width(utf8);
    if (missing > 0) out.append(static_cast<std::size_t>(missing), ' ');
    return out;
}

inline std::string repeat(std::string_view utf8, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += utf8;
    return out;
}

}  // namespace netpay
