#pragma once
// How every face but the screens ends when it cannot go on: a Failure in plain words, and
// the exit statuses of the commands and the server.
#include <stdexcept>
#include <string>

#include "records/messages.h"

namespace records {

// Exit statuses of every command.
enum Status : int {
    status_ok = 0,       // everything computed
    status_refused = 1,  // some input refused (the rest computed)
    status_failed = 2,   // the command could not run at all
};

// Thrown where a face cannot run at all (no settings, unreadable input, ...): the message
// goes to standard error and the exit status is status_failed.
// It says it in the user's language; `words` holds it in both (the HTTP API gives both).
struct Failure : std::runtime_error {
    explicit Failure(Message m) : std::runtime_error(m.in_user_language()), words(std::move(m)) {}
    // The message of the catalogue.
    explicit Failure(const char* english) : Failure(message(english)) {}
    // Words that have no translation (a library's own, or the user's).
    explicit Failure(const std::string& text) : Failure(untranslated(text)) {}
    // The message of the catalogue with its {1}, {2}, ...
    Failure(const char* english, std::initializer_list<std::string_view> args) : Failure(message(english, args)) {}
    Message words;
};

}  // namespace records
