#pragma once
// The first parallel printer "LPT1:": here the file LPT1.PRN in the working folder. Each
// printout opens it, appends its lines (CR LF after each) and closes it. A failure to
// open or write is the device fault 57.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class PrinterPort {
public:
    explicit PrinterPort(std::filesystem::path file = "LPT1.PRN") : path_(std::move(file)) {}
    ~PrinterPort() { close(); }
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    void set_path(std::filesystem::path file) { close(); path_ = std::move(file); }
    const std::filesystem::path& path() const { return path_; }

    // The printer's line width: a longer line is broken after this many characters, as
    // BASIC's printer output does. Default 80; the tax tables set 140.
    void set_width(int width) { width_ = width; }
    int width() const { return width_; }

    void open();    // throws RuntimeError 57 when the port cannot be opened
    void close();   // flushes; a failing flush raises nothing (nothing more can be done)
    // Sends one line (CP437 bytes) and its CR LF. Opens the port if needed.
    void print_line(std::string_view bytes);
    // Sends bytes without a line end (rarely needed).
    void print_text(std::string_view bytes);

    // Test seam: the n-th line sent from now on (1 = the next) fails with this error code,
    // and keeps failing for `times` attempts. 0 times: no fault.
    void inject_fault(int code, long at_line, int times = 1);
    long lines_sent() const { return lines_sent_; }

private:
    void write_raw(std::string_view bytes);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    int width_ = 80;
    int column_ = 0;
    long lines_sent_ = 0;
    int fault_code_ = 0;
    long fault_line_ = 0;
    int fault_times_ = 0;
};
