#pragma once
// The command line's own words in the user's language: GNU gettext with the catalogue
// po/de.po. Only LC_MESSAGES and LC_CTYPE are taken from the environment; numbers are
// read and written as under "C" whatever it says.
#include <initializer_list>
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
std::string tr(const char* english, std::initializer_list<std::string_view> args);

// The language the messages speak: German when the German catalogue answers; refusals
// are worded in it (brixo95::words).
brixo95::Language message_language();

}  // namespace records
