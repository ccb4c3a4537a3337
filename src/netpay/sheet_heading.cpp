#include "netpay/sheet_heading.h"

#include <utility>

#include "cp437/cp437.h"

namespace netpay {

namespace {

// The character a byte is in code page 437 itself (255 the no-break space), not the
// screen's glyph for the bytes below 32 and 127.
std::string code_page_character(unsigned char b) {
    return b == 0xFF ? std::string("\u00A0") : cp437::to_utf8(std::string(1, static_cast<char>(b)));
}

// Characters code page 437 lacks that have a near one in it: German typography's dashes
// and quotation marks, as a word processor or Excel writes them.
constexpr std::pair<std::string_view, std::string_view> kNearest[] = {
    {"\u2013", "-"}, {"\u2014", "-"}, {"\u2011", "-"}, {"\u201E", "\""}, {"\u201C", "\""},
    {"\u201D", "\""}, {"\u201A", "'"}, {"\u2018", "'"}, {"\u2019", "'"},
};

std::string with_nearest(std::string_view utf8) {
    std::string out(utf8);
    for (const auto& [from, to] : kNearest)
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    return out;
}

}  // namespace

SheetHeading sheet_heading(std::string_view given) {
    SheetHeading out;
    const std::string nearest = with_nearest(given);
    const std::string_view utf8 = nearest;
    // UTF-8 puts nothing below 128 inside a longer character: a byte below 32 or 127 is
    // a control character.
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) {
            out.fault = HeadingFault::control_character;
            return out;
        }
    // The bytes must read back as the text: the encoder makes a '?' of what it cannot
    // place (or of broken UTF-8), and a glyph of a control byte (☺) is no character here.
    const std::string bytes = cp437::from_utf8(utf8);
    std::string back;
    for (unsigned char b : bytes) {
        if (b < 0x20 || b == 0x7F) {
            back.clear();
            break;
        }
        back += code_page_character(b);
    }
    if (back != utf8) {
        out.fault = HeadingFault::not_in_code_page;
        return out;
    }
    if (bytes.size() > kSheetHeadingLength) {
        out.fault = HeadingFault::too_long;
        return out;
    }
    out.cp437 = bytes;
    for (char& b : out.cp437)
        if (b == ' ') b = '\xFF';
    return out;
}

}  // namespace netpay
