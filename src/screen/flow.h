#pragma once

namespace ui {

// The program never returns from a screen to its caller: each feature runs until it knows
// where to go next and hands back that entry point; one dispatcher loop runs them.

enum class Entry {
    MainMenuEntry,       // clears the wage-tax-only flag, then the main menu top
    MainMenuTop,         // redraws the menu from the current settings
    NetPayForm,          // the net pay form, opened from the menu (direction already set)
    NetPayRedraw,        // the form drawn anew, editing from its first field
    NetPayNextCase,      // the form's wage field, everything else kept
    ResultKeyPrompt,     // the key dialogue of the result screen
    PensionComparison,   // the company pension comparison
    MasterDataScreens,
    IncomeTaxScreen,
    TablePrinting,
    TablePrintEnd,       // end of table printing: page eject, inputs back, main menu
    TablePrintAfterEject,// the step after that page eject
    Instructions,
    End,                 // "Ende": the program ends with status 0
};

// Thrown to continue at an entry point from deep inside a feature (Esc in a field editor,
// the error handler's resume points); only the dispatcher catches it.
struct ResumeAt {
    Entry entry;
};

// Thrown by the error handler when the program must end.
struct EndProgram {
    int status;
};

[[noreturn]] inline void leave_to_main_menu() { throw ResumeAt{Entry::MainMenuEntry}; }

}  // namespace ui
