/*
 * Converts text between single-byte code page 437 and UTF-8. Going out, to_utf8 maps each byte to
 * a code point through the two glyph tables and encodes it; coming in, from_utf8 decodes each
 * sequence and looks the code point up in a map built once from those same tables. The directions
 * are not exact inverses: a line feed passes inward as byte 10, but outward that byte becomes the
 * glyph U+25D9.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace cp437 {
namespace {

// Glyphs of the control range as the PC shows them, then 128-255.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte minus 128, so the order is the mapping: byte 129 reads entry 1, U+00FC.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

const std::unordered_map<char32_t, unsigned char>& reverse_table() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int b = 0x20; b < 0x7F; ++b) m[static_cast<char32_t>(b)] = static_cast<unsigned char>(b);
        for (int b = 128; b < 256; ++b) m.emplace(kHigh[b - 128], static_cast<unsigned char>(b));
        // Starts at 1 because entry 0 is a space, which already belongs to byte 32.
        for (int b = 1; b < 32; ++b) m.emplace(kLow[b], static_cast<unsigned char>(b));
        m[0x2302] = 127;
        return m;
    }();
    return table;
}

}  // namespace

char32_t to_unicode(unsigned char b) {
    if (b < 32) return kLow[b];
    if (b == 127) return 0x2302;
    // Must precede the table lookup, which would give U+00A0. Byte 255 therefore comes back from a
    // round trip as 32, while an incoming U+00A0 still becomes 255.
    if (b == 255) return 0x0020;
    if (b < 128) return b;
    return kHigh[b - 128];
}

// The lead byte carries the top bits and each following byte six more: U+00FC gives 0xC3 0xBC.
std::string encode_utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string from_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    const auto& rev = reverse_table();
    for (std::size_t i = 0; i < in.size();) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {  // plain ASCII, control codes included, passes unchanged
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c = 0;
        int extra = 0;
        if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the input becomes a single question mark, and decoding
        // stops there.
        if (i + extra >= in.size()) { out += '?'; break; }
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
        i += extra + 1;
        // For 0xC3 0xBC, c is now 0xFC and the map yields byte 129. Characters the code page lacks
        // become a question mark, so the output is never longer than the input.
        auto it = rev.find(c);
        out += it == rev.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

std::string to_utf8(std::string_view bytes) {
    std::string out;
    // Only a lower bound, since one byte can grow to three.
    out.reserve(bytes.size());
    for (unsigned char b : bytes) out += encode_utf8(to_unicode(b));
    return out;
}

}  // namespace cp437
