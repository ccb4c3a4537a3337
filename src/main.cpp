#include "cli/command_line.h"
#include "platform/terminal_console.h"
#include "program/program.h"
#include "shell/shell.h"

namespace {

int run_screens() {
    TerminalConsole console;
    Program program(console);
    return run_on_terminal(console, [&] { return run_program(program); });
}

}  // namespace

int main(int argc, char** argv) {
    // Plain brixo95 is the screens; any argument is the command line.
    if (argc <= 1) return run_screens();
    return cli::run_command_line(argc, argv, run_screens);
}
