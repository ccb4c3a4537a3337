#pragma once
// Start-up, the main menu and the dispatcher.
#include "screen/flow.h"

struct Program;

// The whole run: start-up, then the dispatcher until "Ende" (0) or the error handler's end.
int run_program(Program& p);

// The start-up sequence up to (not including) the main menu entry.
void start_up(Program& p);

// One step of the dispatcher: runs the feature behind an entry point, returns the next one.
Entry run_entry(Program& p, Entry entry);

// Chooses the colour scheme from the monitor type (0: from the video mode) and fills the
// seven colour pairs; a monitor type outside 0-2 keeps the previous scheme.
void choose_colours(Program& p);

// Draws the whole menu screen (main menu top) with the bar on item 1.
void draw_main_menu(Program& p);
// The key loop of the menu; returns the chosen feature's entry.
Entry main_menu_keys(Program& p);
