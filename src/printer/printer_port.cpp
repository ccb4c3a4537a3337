#include "printer/printer_port.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/errors.h"

namespace {

// The pieces one write gathers at most.
constexpr int kMaxPieces = 64;

// A caller's buffer with at least this many bytes left to queue is taken over rather than
// copied.
constexpr std::size_t kAdoptSize = 1 << 14;

// The space a printout leaves free on its file system: 1 % of it, at most 256 MB.
constexpr std::uint64_t kMaxReserve = std::uint64_t{256} << 20;

// How often a port without a reader is asked again.
constexpr int kRetryMs = 50;

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, kRetryMs));
}

// A FIFO whose reader has gone answers a write with SIGPIPE, which would end the program:
// while the port writes, the signal is held and then dropped, and the write's EPIPE says it.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~SigpipeHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            sigtimedwait(&pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t old_;
    bool was_pending_ = false;
};

// The open ports: a signal that ends the program between two lines still sends the lines
// they have queued, as a printer would have printed them.
std::vector<PrinterPort*>& open_ports() {
    static std::vector<PrinterPort*> ports;
    return ports;
}

bool g_leaving = false;  // a signal ends the program: its printouts are cut off, not ended

void close_open_ports() {
    g_leaving = true;
    for (PrinterPort* port : std::vector<PrinterPort*>(open_ports())) port->close();
}

}  // namespace

void PrinterPort::open() {
    if (fd_ >= 0) return;
    // Non-blocking, so that a FIFO without a reader or a device that takes nothing cannot
    // hold the program; such a port is asked again until the time-out.
    const Clock::time_point deadline = Clock::now() + timeout_;
    for (;;) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd_ >= 0) break;
        if (errno == EINTR) continue;
        if (errno != ENXIO) raise_error(err::DeviceFault);
        if (Clock::now() >= deadline) raise_error(err::DeviceTimeout);
        ::poll(nullptr, 0, ms_left(deadline));
    }
    struct stat st {};
    on_disk_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    write_size_ = on_disk_ ? kFileWriteSize : kDeviceWriteSize;
    begin_ = on_disk_ ? ::lseek(fd_, 0, SEEK_END) : -1;
    column_ = 0;
    queue_.clear();
    open_ports().push_back(this);
    set_signal_exit_hook(close_open_ports);
}

bool PrinterPort::room_for(std::size_t bytes) const {
    if (!on_disk_) return true;
    struct statvfs fs {};
    if ((space_probe_ ? space_probe_(fd_, &fs) : ::fstatvfs(fd_, &fs)) != 0) return true;  // nothing known
    const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    const std::uint64_t size = std::uint64_t{fs.f_blocks} * unit;
    const std::uint64_t free = std::uint64_t{fs.f_bavail} * unit;
    const std::uint64_t reserve = std::min(size / 100, kMaxReserve);
    return free >= reserve && free - reserve >= bytes;
}

int PrinterPort::send(std::string_view more, std::size_t& done) {
    const std::size_t total = queue_.size() + more.size();
    if (!room_for(total)) return err::OutOfPaper;
    SigpipeHeld held;
    Clock::time_point deadline = Clock::now() + timeout_;
    while (done < total) {
        // What is left of the queue, then what is left of `more`.
        iovec pieces[kMaxPieces];
        int count = 0;
        const bool whole_queue =
            done >= queue_.size() || done + queue_.pieces(done, pieces, kMaxPieces - 1, count) == queue_.size();
        const std::size_t in_more = done > queue_.size() ? done - queue_.size() : 0;
        if (whole_queue && in_more < more.size())
            pieces[count++] = {const_cast<char*>(more.data() + in_more), more.size() - in_more};
        const ssize_t n = writer_ ? writer_(fd_, pieces, count) : ::writev(fd_, pieces, count);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            deadline = Clock::now() + timeout_;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const bool busy = n == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
        if (!busy && errno != EPIPE) return err::DeviceFault;
        // Busy, or nobody reads the FIFO now: wait for room, or for a reader, a while.
        if (Clock::now() >= deadline) return err::DeviceTimeout;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(busy ? &p : nullptr, busy ? 1 : 0, ms_left(deadline));
    }
    return 0;
}

int PrinterPort::write_queue(std::size_t line_start, std::string_view more) {
    std::size_t done = 0;
    const int failure = send(more, done);
    if (failure == 0) {
        queue_.clear();
        return 0;
    }
    if (done > line_start) {
        // Part of the line being sent reached the file: it is cut off again, since the
        // retry sends the whole line.
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end >= 0) {
            const int cut = ::ftruncate(fd_, end - static_cast<off_t>(done - line_start));
            (void)cut;
        }
        done = line_start;
    }
    // The lines before stay queued (now copied, if they were only in `more`); the line
    // being sent is taken back.
    if (line_start > queue_.size()) queue_.append(more.substr(0, line_start - queue_.size()));
    queue_.truncate(line_start);
    queue_.drop_front(done);
    return failure;
}

void PrinterPort::finish() {
    if (fd_ < 0) return;
    if (const int failure = write_queue(queue_.size())) raise_error(failure);
}

void PrinterPort::close() {
    if (fd_ < 0) return;
    write_queue(queue_.size());
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    ::close(fd_);
    fd_ = -1;
    queue_ = PrintQueue{};  // its buffers too: a printout's memory goes with it
    std::erase(open_ports(), this);
    if (hook_ && !g_leaving && begin_ >= 0 && end > begin_) {
        try {
            hook_({path_, static_cast<std::uintmax_t>(begin_), static_cast<std::uintmax_t>(end), name_});
        } catch (...) {
            // close() runs in destructors too; the hook reports its own failures.
        }
    }
}

void PrinterPort::inject_fault(int code, long at_line, int times) {
    fault_code_ = code;
    fault_line_ = lines_sent_ + at_line;
    fault_times_ = times;
}

void PrinterPort::queue_text(std::string_view bytes) {
    // BASIC counts the columns sent and starts a new line when the width is reached.
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t room = static_cast<std::size_t>(width_ - column_);
        const std::size_t n = std::min(room, bytes.size() - i);
        queue_.append(bytes.substr(i, n));
        column_ += static_cast<int>(n);
        i += n;
        if (column_ >= width_ && i < bytes.size()) {
            queue_.append("\r\n");
            column_ = 0;
        }
    }
}

void PrinterPort::print_line(std::string_view bytes) {
    if (fault_times_ > 0 && lines_sent_ + 1 == fault_line_) {
        --fault_times_;
        raise_error(fault_code_);
    }
    open();
    const std::size_t line_start = queue_.size();
    queue_text(bytes);
    queue_.append("\r\n");
    column_ = 0;
    if (queue_.size() >= write_size_) {
        if (const int failure = write_queue(line_start)) raise_error(failure);
    }
    ++lines_sent_;
}

void PrinterPort::print_lines(std::string_view bytes, std::span<const std::uint32_t> ends, std::size_t& next_line,
                              std::size_t widest) {
    send_lines(bytes, nullptr, ends, next_line, widest);
}

void PrinterPort::print_lines(std::string& buffer, std::span<const std::uint32_t> ends, std::size_t& next_line,
                              std::size_t widest) {
    send_lines(buffer, &buffer, ends, next_line, widest);
}

void PrinterPort::send_lines(std::string_view bytes, std::string* owner, std::span<const std::uint32_t> ends,
                             std::size_t& next_line, std::size_t widest) {
    open();
    // The caller's bytes from `held` to the run being looked at count as queued; they are
    // written straight from the caller's buffer, or queued at the end of the call.
    std::size_t held = next_line == 0 ? 0 : ends[next_line - 1];
    while (next_line < ends.size()) {
        // A run of lines that need nothing of print_line's own (no fault due, none wider
        // than the printer) is queued at once, up to the line that fills the queue.
        const std::size_t first = next_line;
        const std::size_t from = first == 0 ? 0 : ends[first - 1];
        const long fault_at = fault_times_ > 0 && fault_line_ > lines_sent_
                                  ? static_cast<long>(first) + (fault_line_ - lines_sent_ - 1)
                                  : -1;
        const std::size_t queued = queue_.size() + (from - held);
        std::size_t last = first;  // one past the run
        std::size_t start = from;  // of line `last`
        if (widest <= static_cast<std::size_t>(width_) && fault_at < 0 && queued < write_size_) {
            // Every line fits: the run ends with the first line that fills the queue.
            const auto fills = std::lower_bound(ends.begin() + static_cast<std::ptrdiff_t>(first), ends.end(),
                                                write_size_ - queued + from);
            last = fills == ends.end() ? ends.size() : static_cast<std::size_t>(fills - ends.begin()) + 1;
            start = ends[last - 1];
        }
        while (last < ends.size() && static_cast<long>(last) != fault_at &&
               ends[last] - start - 2 <= static_cast<std::size_t>(width_) && queued + (start - from) < write_size_) {
            start = ends[last];
            ++last;
        }
        if (last == first) {
            queue_.append(bytes.substr(held, from - held));
            held = ends[first];
            print_line(bytes.substr(from, ends[first] - from - 2));
            ++next_line;
            continue;
        }
        if (queued + (start - from) >= write_size_) {
            // The run fills the queue: it is written after the queue, straight from the
            // caller's bytes. Its last line is the one being sent when the write fails.
            const std::size_t last_start = queue_.size() + ((last - 1 == first ? from : ends[last - 2]) - held);
            const int failure = write_queue(last_start, bytes.substr(held, start - held));
            held = start;
            if (failure) {
                lines_sent_ += static_cast<long>(last - 1 - first);
                next_line = last - 1;
                raise_error(failure);
            }
        }
        lines_sent_ += static_cast<long>(last - first);
        next_line = last;
    }
    // What is left waits in the queue: a large rest in the caller's own buffer, taken over.
    const std::size_t end = ends.empty() ? held : ends.back();
    if (owner != nullptr && end - held >= kAdoptSize && end == owner->size()) {
        queue_.adopt(*owner, held);
    } else {
        queue_.append(bytes.substr(held, end - held));
    }
}
