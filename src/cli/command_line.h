#pragma once
// The command line: brixo95 COMMAND ... computes without the screens. Plain `brixo95`
// (no arguments) never comes here; main starts the screens itself.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "records/failure.h"

namespace cli {

// The command line is built on the records layer: its names (Failure, the exit statuses,
// the readers and writers) are the command line's own.
using namespace records;

struct PageOptions;

struct ServeOptions;

// Where a command reads and writes, and what it hands back.
struct Io {
    Io(std::istream& i, std::ostream& o, std::ostream& e) : in(i), out(o), err(e) {}
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;      // progress of long runs is shown only on a terminal
    std::function<int(const Io&)> run_screens;  // the screens, for options that start them
    bool pdf_printouts = false;                 // --pdf: the screens put each printout in a PDF too
    std::function<int(const ServeOptions&, Io&)> serve;  // brixo95 serve, when the server is linked in
    std::function<int(const PageOptions&, Io&)> page;    // brixo95 page, likewise
    int status = status_ok;            // set by the command that ran
    bool ran = false;                  // a command ran; options alone start the screens
    std::string stdin_taken_by;        // what reads standard input ("-"), if anything does
};

// Parses args (without the program name) and runs the command they name; returns the
// exit status. Usage errors go to io.err with status_failed.
int run_command_line(const std::vector<std::string>& args, Io& io);

// main's entry: standard streams, argv as given.
int run_command_line(int argc, char** argv, std::function<int(const Io&)> run_screens,
                     std::function<int(const ServeOptions&, Io&)> serve = {},
                     std::function<int(const PageOptions&, Io&)> page = {});

}  // namespace cli
