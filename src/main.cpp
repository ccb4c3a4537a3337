#include "platform/terminal_console.h"
#include "screen/program.h"
#include "shell/shell.h"

int main() {
    TerminalConsole console;
    Program program(console);
    return run_on_terminal(console, [&] { return run_program(program); });
}
