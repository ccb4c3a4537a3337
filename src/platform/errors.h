#pragma once
// Run-time errors carry the classic error codes. Anything may raise one; the error handler
// with the screens decides what follows.
#include <exception>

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

// Where an error happened: the number the last-resort message "FEHLER NR <code> in
// <place>" names.
namespace place {
constexpr int Unnamed = 0;
constexpr int LoadMasterData = 1;   // Stamm.dat read at start-up
constexpr int SaveMasterData = 2;   // Stamm.dat written by the settings screens
constexpr int Instructions = 3;     // BEDIENUNG.DOC opened by the viewer
constexpr int SaveDirektDat = 43;   // Direkt.dat written by the pension comparison
}  // namespace place

struct RuntimeError : std::exception {
    int code;
    int place;  // where it happened, shown by the last-resort message
    RuntimeError(int c, int p) : code(c), place(p) {}
    const char* what() const noexcept override { return "run-time error"; }
};

[[noreturn]] inline void raise_error(int code, int where = place::Unnamed) { throw RuntimeError(code, where); }
