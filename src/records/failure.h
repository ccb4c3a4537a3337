#pragma once
// How every face but the screens ends when it cannot go on: a Failure in plain words, and
// the exit statuses of the commands and the server.
#include <stdexcept>

namespace records {

// Exit statuses of every command.
enum Status : int {
    status_ok = 0,       // everything computed
    status_refused = 1,  // some input refused (the rest computed)
    status_failed = 2,   // the command could not run at all
};

// Thrown where a face cannot run at all (no settings, unreadable input, ...): the message
// goes to standard error and the exit status is status_failed.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace records
