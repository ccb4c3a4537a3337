#pragma once
// Code page 437 <-> Unicode. Literals in the code are UTF-8; the screen, the printer and
// the files hold CP437 bytes.
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode character that shows CP437 byte b (255 shows as a blank).
char32_t to_unicode(unsigned char b);

// UTF-8 text -> CP437 bytes. Characters outside the code page become '?'.
std::string from_utf8(std::string_view utf8);

// UTF-8 text -> CP437 bytes, or nullopt when a character is not in the code page.
std::optional<std::string> exact_from_utf8(std::string_view utf8);

// CP437 bytes -> UTF-8 text (for terminals and test output).
std::string to_utf8(std::string_view bytes);

// One Unicode character as UTF-8.
std::string encode_utf8(char32_t c);

}  // namespace cp437
