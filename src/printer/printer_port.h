#pragma once
// The first parallel printer "LPT1:": here the file LPT1.PRN in the working folder. Each
// printout opens it, appends its lines (CR LF after each) and closes it. A failure to
// open or write is the device fault 57.
//
// Lines are collected and written in large pieces. A write that fails keeps what was not
// written: the line being sent when it failed is taken back (the error handler's retry
// sends it again), the lines before it stay queued and go out with the next write, so a
// retried printout loses no line and doubles none.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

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
    // Writes every queued line; throws RuntimeError 57 when that fails (the lines stay
    // queued for the retry). The end of every printout calls it.
    void finish();
    // Writes what it can of the queue, then closes; raises nothing (nothing more can be
    // done). Lines still queued are dropped.
    void close();
    // Sends one line (CP437 bytes) and its CR LF. Opens the port if needed.
    void print_line(std::string_view bytes);

    // Told when a printout ends (close() after it was opened) which bytes of the file it
    // added, with the name the printout was given. Not told when a signal ends the program.
    struct Printout {
        std::filesystem::path file;
        std::uintmax_t begin = 0, end = 0;
        std::string name;
    };
    using PrintoutHook = std::function<void(const Printout&)>;
    void set_printout_hook(PrintoutHook hook) { hook_ = std::move(hook); }
    void name_printout(std::string name) { name_ = std::move(name); }

    // Test seam: the n-th line sent from now on (1 = the next) fails with this error code,
    // and keeps failing for `times` attempts. 0 times: no fault.
    void inject_fault(int code, long at_line, int times = 1);
    long lines_sent() const { return lines_sent_; }

    // Test seam: the system call that writes to the opened file (::write by default).
    using Writer = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    void set_writer(Writer w) { writer_ = std::move(w); }

private:
    void queue_text(std::string_view bytes);
    // Writes the queue. `line_start` is where the line being sent begins in it. False
    // when a write failed: then the queue holds the unwritten lines before that line.
    bool write_queue(std::size_t line_start);

    std::filesystem::path path_;
    int fd_ = -1;
    std::string queue_;
    int width_ = 80;
    int column_ = 0;
    long lines_sent_ = 0;
    int fault_code_ = 0;
    long fault_line_ = 0;
    int fault_times_ = 0;
    Writer writer_;
    PrintoutHook hook_;
    std::string name_;
    off_t begin_ = 0;
};
