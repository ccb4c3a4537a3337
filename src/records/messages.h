#pragma once
// The command line's own words in the user's language: GNU gettext with the catalogue
// po/de.po. Only LC_MESSAGES and LC_CTYPE are taken from the environment; numbers are
// read and written as under "C" whatever it says.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "payroll/refusals.h"

namespace records {

// Takes the language from the environment and finds the catalogue beside the program
// (share/locale in the build tree, ../share/locale where it is installed).
void start_messages();

// The message in the user's language; with args, {1}, {2}, ... replaced by them after
// the translation (so that a translation may put them in another order).
const char* tr(const char* english);
std::string tr(const char* english, std::span<const std::string_view> args);
inline std::string tr(const char* english, std::initializer_list<std::string_view> args) {
    return tr(english, std::span<const std::string_view>(args.begin(), args.size()));
}

// The language the messages speak: German when the German catalogue answers; refusals
// are worded in it (brixo95::words).
brixo95::Language message_language();

// A message in both languages, whatever the environment says: the HTTP API gives every
// error in English and in German. The German comes from the same catalogue, read from
// its file, so that no locale need be installed.
struct Message {
    std::string english;
    std::string german;
    // The one the user's language asks for (message_language).
    const std::string& in_user_language() const;
};
Message message(const char* english, std::initializer_list<std::string_view> args = {});
// A text that has no translation (a library's own words): the same in both.
Message untranslated(std::string text);

}  // namespace records
