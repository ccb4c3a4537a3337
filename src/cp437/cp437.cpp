/*
 * Converts text between CP437 bytes and UTF-8. The glyph tables are decoded into code points at
 * compile time; to_unicode() indexes them, and reverse_table() inverts the same arrays once for
 * from_utf8(), so a glyph is changed in one place for both directions. to_utf8() goes byte by byte
 * through to_unicode() and encode_utf8(), and exact_from_utf8() runs both directions to find out
 * whether anything was lost.
 */
#include "cp437/cp437.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace cp437 {
namespace {

// The glyphs the PC shows for the bytes of the control range, 00-1F (00 as a blank) ...
constexpr std::string_view kLowGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 00
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 10
};
// ... for 7F ...
constexpr std::string_view kDelGlyph = "⌂";
// ... and for 80-FF. FF is the no-break space, written as its code since it cannot be
// seen; it shows as a blank.
constexpr std::string_view kHighGlyphs[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // A0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // B0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // C0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // D0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // E0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",  // F0
};

// The one character a glyph is; the build fails on a glyph that is none or more.
constexpr char32_t code_point(std::string_view glyph) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(glyph[i]); };
    if (glyph.empty()) throw "empty glyph";
    const unsigned char first = byte(0);
    const std::size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : 4;
    if (glyph.size() != length) throw "a glyph is one character";
    if (length == 1) return first;
    // The mask keeps the lead byte's payload bits, and each further byte adds six. "é" is C3 A9:
    // C3 & 1F = 3, then 3 << 6 | 29 = E9.
    char32_t c = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

template <std::size_t N>
constexpr std::array<char32_t, N> code_points(const std::string_view (&glyphs)[N]) {
    std::array<char32_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = code_point(glyphs[i]);
    return out;
}

// constexpr forces the decoding into the build, which is what turns a throw in code_point() into a
// build error.
constexpr std::array<char32_t, 32> kLow = code_points(kLowGlyphs);
constexpr char32_t kDel = code_point(kDelGlyph);
constexpr std::array<char32_t, 128> kHigh = code_points(kHighGlyphs);

const std::unordered_map<char32_t, unsigned char>& reverse_table() {
    // Built on the first call and shared from then on; the initialization of a local static is
    // thread-safe.
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int b = 0x20; b < 0x7F; ++b) m[static_cast<char32_t>(b)] = static_cast<unsigned char>(b);
        for (int b = 128; b < 256; ++b) m.emplace(kHigh[b - 128], static_cast<unsigned char>(b));
        // Starts at 1: the glyph of byte 0 is the blank, which belongs to 20. emplace leaves an
        // entry already there untouched, so ASCII and the upper half take precedence.
        for (int b = 1; b < 32; ++b) m.emplace(kLow[b], static_cast<unsigned char>(b));
        m[kDel] = 127;
        return m;
    }();
    return table;
}

}  // namespace

char32_t to_unicode(unsigned char b) {
    if (b < 32) return kLow[b];
    if (b == 127) return kDel;
    // The table holds the no-break space here, so that from_utf8() can turn it into 255; the way
    // back gives a plain blank.
    if (b == 255) return 0x0020;
    if (b < 128) return b;
    return kHigh[b - 128];
}

// The range of c decides the length, from one to four bytes: U+263A takes three, E2 98 BA.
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
    // Enough for the whole result: each character gives one byte and takes at least one.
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
        // The lead byte tells how many bytes follow. One that cannot lead a sequence becomes a "?"
        // by itself, and reading goes on at the next byte.
        if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += '?'; ++i; continue; }
        // The sequence runs past the end of the text: a single "?" stands for the rest. With 4
        // bytes, a two-byte lead at i = 3 gives 3 + 1 >= 4.
        if (i + extra >= in.size()) { out += '?'; break; }
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
        i += extra + 1;
        auto it = rev.find(c);
        out += it == rev.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

std::string to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) out += encode_utf8(to_unicode(b));
    return out;
}

std::optional<std::string> exact_from_utf8(std::string_view utf8) {
    std::string bytes = from_utf8(utf8);
    // A "?" put in for a foreign character comes back different from the input, while a real "?"
    // comes back the same. Control codes come back as their glyphs and the no-break space as a
    // blank, so a text with a line break gives nullopt too.
    if (to_utf8(bytes) != utf8) return std::nullopt;
    return bytes;
}

}  // namespace cp437
