#include "platform/terminal_console.h"
#include "program/program.h"
#include "shell/shell.h"

int main() {
    TerminalConsole console;
    Program program(console);
    const int status = run_program(program);
    console.restore();
    return status;
}
