#pragma once
// The heading of a result sheet as the print dialogue's heading field would hold it when
// typed. Every face that prints a sheet with a heading given as text reads it here.
#include <cstddef>
#include <string>
#include <string_view>

namespace netpay {

// The heading field's length, in characters of code page 437.
inline constexpr std::size_t kSheetHeadingLength = 47;

// Why the field could not hold a heading, the first of these that applies.
enum class HeadingFault {
    none,
    control_character,  // below 32, or 127
    not_in_code_page,   // no character of code page 437, or no UTF-8
    too_long,           // more than kSheetHeadingLength characters
};

struct SheetHeading {
    std::string cp437;  // the field's bytes (empty unless fault is none)
    HeadingFault fault = HeadingFault::none;
};

// UTF-8 text to the field's bytes: code page 437, every blank kept as the field keeps a
// typed one, as the character 255; a dash or quotation mark the code page lacks as its
// nearest (– as -, „“ as ").
SheetHeading sheet_heading(std::string_view utf8);

}  // namespace netpay
