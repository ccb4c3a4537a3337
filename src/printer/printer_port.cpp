#include "printer/printer_port.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/console.h"
#include "screen/errors.h"

namespace {

// Lines are written once this many bytes are queued.
constexpr std::size_t kWriteSize = 1 << 16;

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
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) raise_error(57);
    begin_ = ::lseek(fd_, 0, SEEK_END);
    column_ = 0;
    queue_.clear();
    open_ports().push_back(this);
    set_signal_exit_hook(close_open_ports);
}

bool PrinterPort::write_queue(std::size_t line_start) {
    std::size_t done = 0;
    while (done < queue_.size()) {
        const ssize_t n = writer_ ? writer_(fd_, queue_.data() + done, queue_.size() - done)
                                  : ::write(fd_, queue_.data() + done, queue_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done == queue_.size()) {
        queue_.clear();
        return true;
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
    // The lines before stay queued; the line being sent is taken back.
    queue_.resize(line_start);
    queue_.erase(0, done);
    return false;
}

void PrinterPort::finish() {
    if (fd_ < 0) return;
    if (!write_queue(queue_.size())) raise_error(57);
}

void PrinterPort::close() {
    if (fd_ < 0) return;
    write_queue(queue_.size());
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    ::close(fd_);
    fd_ = -1;
    queue_.clear();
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
            queue_ += "\r\n";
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
    queue_ += "\r\n";
    column_ = 0;
    if (queue_.size() >= kWriteSize && !write_queue(line_start)) raise_error(57);
    ++lines_sent_;
}
