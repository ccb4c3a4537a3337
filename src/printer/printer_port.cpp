#include "printer/printer_port.h"

#include <algorithm>

#include "screen/errors.h"

void PrinterPort::open() {
    if (file_) return;
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) raise_error(57);
    column_ = 0;
}

void PrinterPort::close() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
}

void PrinterPort::inject_fault(int code, long at_line, int times) {
    fault_code_ = code;
    fault_line_ = lines_sent_ + at_line;
    fault_times_ = times;
}

void PrinterPort::write_raw(std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        raise_error(57);
}

void PrinterPort::print_text(std::string_view bytes) {
    open();
    // BASIC counts the columns sent and starts a new line when the width is reached.
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t room = static_cast<std::size_t>(width_ - column_);
        std::size_t n = std::min(room, bytes.size() - i);
        write_raw(bytes.substr(i, n));
        column_ += static_cast<int>(n);
        i += n;
        if (column_ >= width_ && i < bytes.size()) {
            write_raw("\r\n");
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
    std::string line(bytes);
    print_text(line);
    write_raw("\r\n");
    column_ = 0;
    if (std::ferror(file_)) raise_error(57);
    ++lines_sent_;
}
