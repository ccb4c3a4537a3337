#pragma once
// The error handler decides what follows a run-time error. Risky steps (a printed line, a
// file opened, read or written) run inside `guarded`, so a retry repeats exactly the
// failed step and nothing before it.
#include <string>

#include "platform/errors.h"

namespace ui {

// The stretches of work the handler tells apart.
enum class Activity { Instructions, NetPayPrintout, TablePrinting, FinalPageEject, Other };

// What follows the handler's message (if any).
enum class Then {
    ContinueAfter,     // abandon the failing step, go on with the next one
    Retry,             // repeat the failing step
    MainMenuEntry,
    ResultKeyPrompt,
    AbortOrRetry,      // the A/W choice of table printing
    TablePrintEnd,
    AfterPageEject,
    End,
};

struct ErrorDecision {
    bool beep = false;
    bool missing_files = false;  // cleared screen, "Es fehlen Dateien !" at row 10, column 10
    std::string message;         // hint line text at row 21, column 3 ("" = none)
    bool wait_key = false;
    bool last_resort = false;    // then "FEHLER NR <code> in <place>" and the end
    Then then = Then::End;
};

// The handler's decision table: a pure function of the error code and the activity.
ErrorDecision decide_error(int code, Activity activity);

struct Display;

// Shows what the decision says and continues: returns Then::Retry or Then::ContinueAfter
// to the guard, or throws ResumeAt / EndProgram.
Then HandleError(Display& p, const RuntimeError& e, Activity activity);

template <class Step>
void guarded(Display& p, Activity activity, Step&& step) {
    for (;;) {
        try {
            step();
            return;
        } catch (const RuntimeError& e) {
            if (HandleError(p, e, activity) != Then::Retry) return;
        }
    }
}

}  // namespace ui
