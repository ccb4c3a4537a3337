#pragma once
// Start-up, the main menu and the dispatcher.
#include <functional>

#include "screen/flow.h"

namespace program {
struct Program;
}  // namespace program
class TerminalConsole;

namespace shell {

// The whole run: start-up, then the dispatcher until "Ende" (0) or the error handler's end.
int run_program(program::Program& p);

// Runs `run` (the whole program) on the terminal and returns its status. Whatever escapes it
// (out of memory, any other fault) ends the run with the terminal given back, a one-line
// German message on stderr and status 1; so does a fault that would end in std::terminate.
int run_on_terminal(TerminalConsole& terminal, const std::function<int()>& run);

// The start-up sequence up to (not including) the main menu entry.
void start_up(program::Program& p);

// One step of the dispatcher: runs the feature behind an entry point, returns the next one.
ui::Entry run_entry(program::Program& p, ui::Entry entry);

// Chooses the colour scheme from the monitor type (0: from the video mode) and fills the
// seven colour pairs; a monitor type outside 0-2 keeps the previous scheme.
void choose_colours(program::Program& p);

// Draws the whole menu screen (main menu top) with the bar on item 1.
void draw_main_menu(program::Program& p);
// The key loop of the menu; returns the chosen feature's entry.
ui::Entry main_menu_keys(program::Program& p);

}  // namespace shell
