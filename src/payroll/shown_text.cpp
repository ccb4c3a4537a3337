/*
 * Makes text fit to quote in a message and finds the first byte that breaks UTF-8. Both public
 * functions walk the text with character_at, which gives the length of the next character or 0 for
 * a bad byte. On 0, shown_text escapes the byte and goes on, while utf8_fault stops and returns
 * its position.
 */
#include "payroll/shown_text.h"

#include <cstdio>

namespace payroll {

namespace {

// The length of the UTF-8 character at `at` and its code point; 0 for a byte that starts
// none. The shortest form only, no surrogates, nothing past U+10FFFF (RFC 3629).
std::size_t character_at(std::string_view s, std::size_t at, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length;
    char32_t least;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of code points below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, c = lead & 0x07;
    else return 0;
    // Must come before the loop, which would otherwise read past the end of a text cut off inside
    // a character.
    if (s.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    // Catches the overlong forms the lead byte lets through: E0 80 AF decodes to 0x2F, below the
    // 0x800 a three-byte form must reach.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

void append_escape(std::string& out, const char* form, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, form, value);
    out += buf;
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = character_at(text, at, c);
        if (length == 0) {
            append_escape(out, "\\x%02x", static_cast<unsigned char>(text[at]));
            // Moves on by a single byte, so a whole character right after a bad byte is still
            // shown as it is.
            ++at;
            continue;
        }
        if (c < 0x20 || c == 0x7F) append_escape(out, "\\x%02x", static_cast<unsigned>(c));
        else if (c >= 0x80 && c <= 0x9F) append_escape(out, "\\u%04x", static_cast<unsigned>(c));
        else out.append(text, at, length);
        at += length;
    }
    return out;
}

std::size_t utf8_fault(std::string_view text) {
    char32_t c;
    for (std::size_t at = 0, length; at < text.size(); at += length)
        if ((length = character_at(text, at, c)) == 0) return at;
    return std::string_view::npos;
}

}  // namespace payroll
