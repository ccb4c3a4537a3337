#pragma once
// The first parallel printer "LPT1:": here the file LPT1.PRN in the working folder. Each
// printout opens it, appends its lines (CR LF after each) and closes it. A failure to
// open or write is the device fault 57.
//
// The port may also be a link, a FIFO or a character device such as /dev/usb/lp0. It never
// waits for ever: a port that takes no byte for the time-out (10 seconds) is the printer
// time-out 24. On a file system the port keeps a reserve free (1 % of the file system, at
// most 256 MB); a printout that would eat into it stops as a printer out of paper, 27.
//
// Lines are collected and written in large pieces. A write that fails keeps what was not
// written: the line being sent when it failed is taken back (the error handler's retry
// sends it again), the lines before it stay queued and go out with the next write, so a
// retried printout loses no line and doubles none.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "printer/print_queue.h"

struct statvfs;
struct iovec;

class PrinterPort {
public:
    // Lines are written once this many bytes are queued: to a file in large pieces, since
    // every write costs, the more so when it ends inside a page (the page cache then fills
    // the pages about each end one by one); to a FIFO or a device in pieces a slow printer
    // takes in a few seconds.
    static constexpr std::size_t kFileWriteSize = std::size_t{1} << 22;
    static constexpr std::size_t kDeviceWriteSize = std::size_t{1} << 16;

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

    // The bytes queued before they are written: kFileWriteSize once the port is open on a
    // file, kDeviceWriteSize before and on anything else.
    std::size_t write_size() const { return write_size_; }

    // How long the port may take no byte before it is the printer time-out.
    void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Throws RuntimeError 57 when the port cannot be opened, 24 when nobody takes its
    // bytes within the time-out (a FIFO without a reader).
    void open();
    // Writes every queued line; throws RuntimeError 57, 24 or 27 when that fails (the
    // lines stay queued for the retry). The end of every printout calls it.
    void finish();
    // Writes what it can of the queue, then closes; raises nothing (nothing more can be
    // done). Lines still queued are dropped.
    void close();
    // Sends one line (CP437 bytes) and its CR LF. Opens the port if needed.
    void print_line(std::string_view bytes);

    // Sends lines that end in CR LF already, as print_line would send them one by one:
    // ends[i] is the offset just past line i's CR LF. next_line is the first line not yet
    // sent and moves on as lines go out, so after a fault (thrown as print_line throws) a
    // retry with the same arguments goes on with the failed line.
    // `widest`, when the caller knows it, is the longest of the lines (without CR LF): when
    // none is wider than the printer, the lines need not be looked at one by one.
    static constexpr std::size_t kWidthUnknown = SIZE_MAX;
    void print_lines(std::string_view bytes, std::span<const std::uint32_t> ends, std::size_t& next_line,
                     std::size_t widest = kWidthUnknown);
    // The same from a buffer of the caller's that the port may take over instead of
    // copying what it keeps queued: after a call that returns, `buffer` may hold another,
    // emptied buffer (with room) for the caller's next lines. After a fault it is as it was.
    void print_lines(std::string& buffer, std::span<const std::uint32_t> ends, std::size_t& next_line,
                     std::size_t widest = kWidthUnknown);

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

    // Test seam: the system call that writes to the opened file (::writev by default).
    using Writer = std::function<ssize_t(int fd, const iovec* pieces, int count)>;
    void set_writer(Writer w) { writer_ = std::move(w); }
    // Test seam: how the port asks for its file system's free space (::fstatvfs by default).
    using SpaceProbe = std::function<int(int fd, struct statvfs* out)>;
    void set_space_probe(SpaceProbe probe) { space_probe_ = std::move(probe); }

private:
    void queue_text(std::string_view bytes);
    // Writes the queue and after it `more`, bytes of the caller's that were not copied into
    // the queue. `line_start` is where the line being sent begins in the two. Returns 0, or
    // the error code when the write failed: then the queue holds the unwritten lines
    // before that line.
    int write_queue(std::size_t line_start, std::string_view more = {});
    // Sends the whole queue and `more`, waiting while the port is busy; the error code or
    // 0, and in `done` how much went out.
    int send(std::string_view more, std::size_t& done);
    // Whether `bytes` more leave the file system's reserve untouched.
    bool room_for(std::size_t bytes) const;
    void send_lines(std::string_view bytes, std::string* owner, std::span<const std::uint32_t> ends,
                    std::size_t& next_line, std::size_t widest);

    std::filesystem::path path_;
    int fd_ = -1;
    bool on_disk_ = false;  // a regular file: it takes from the file system's space
    std::size_t write_size_ = kDeviceWriteSize;
    std::chrono::milliseconds timeout_{10000};
    PrintQueue queue_;
    int width_ = 80;
    int column_ = 0;
    long lines_sent_ = 0;
    int fault_code_ = 0;
    long fault_line_ = 0;
    int fault_times_ = 0;
    Writer writer_;
    SpaceProbe space_probe_;
    PrintoutHook hook_;
    std::string name_;
    off_t begin_ = 0;
};
