#pragma once
// Run-time errors carry the classic error codes; one handler decides what follows. Risky
// steps (a printed line, a file opened, read or written) run inside `guarded`, so a retry
// repeats exactly the failed step and nothing before it.
#include <exception>
#include <string>

namespace err {
constexpr int IllegalFunctionCall = 5;
constexpr int DivisionByZero = 11;
constexpr int DeviceTimeout = 24;
constexpr int OutOfPaper = 27;
constexpr int FileNotFound = 53;
constexpr int DeviceFault = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int WriteProtected = 70;
constexpr int DriveNotReady = 71;
constexpr int DiskError = 72;
}  // namespace err

struct RuntimeError : std::exception {
    int code;
    int place;  // where it happened, shown by the last-resort message
    RuntimeError(int c, int p) : code(c), place(p) {}
    const char* what() const noexcept override { return "run-time error"; }
};

[[noreturn]] inline void raise_error(int code, int place = 0) { throw RuntimeError(code, place); }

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

struct Program;

// Shows what the decision says and continues: returns Then::Retry or Then::ContinueAfter
// to the guard, or throws ResumeAt / EndProgram.
Then handle_error(Program& p, const RuntimeError& e, Activity activity);

template <class Step>
void guarded(Program& p, Activity activity, Step&& step) {
    for (;;) {
        try {
            step();
            return;
        } catch (const RuntimeError& e) {
            if (handle_error(p, e, activity) != Then::Retry) return;
        }
    }
}
