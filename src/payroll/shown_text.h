#pragma once
// Input as messages show it. A file may hold anything; a message that quotes it must not
// hand a terminal its escape sequences (a title, the clipboard, the cursor), and a
// workbook must not get bytes its XML cannot hold.
#include <cstddef>
#include <string>
#include <string_view>

namespace payroll {

// The text with every control character (C0, DEL, C1) and every byte that starts no UTF-8
// character written as an escape: "\x1b", "\x7f", "\u009b", "\xfc". The rest as it is.
std::string shown_text(std::string_view text);

// Where the first byte lies that starts no whole UTF-8 character (overlong forms, encoded
// surrogates and code points past U+10FFFF included); npos when the text is UTF-8.
std::size_t utf8_fault(std::string_view text);

}  // namespace payroll
