// The terminal's character set: the screen holds code page 437, the terminal shows it in
// UTF-8.
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "cp437/cp437.h"
#include "platform/terminal_parts.h"

namespace terminal {

// Only the character type comes from the environment: numbers are read and written the
// same way under every locale. A plain "C" locale gets C.UTF-8.
void choose_locale() {
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::wstring wide(const std::string& utf8) {
    std::wstring out;
    for (unsigned char b : cp437::from_utf8(utf8)) out += static_cast<wchar_t>(cp437::to_unicode(b));
    return out;
}

}  // namespace terminal
