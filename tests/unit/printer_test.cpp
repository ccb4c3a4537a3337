#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include "printer/printer_codes.h"
#include "printer/printer_port.h"
#include "platform/errors.h"
#include "test_support.h"

namespace {

TEST(PrinterCodes, EachTypeGetsItsSixStrings) {
    struct Case { double type; PrinterCodes want; };
    const Case cases[] = {
        {1, {"\x1b\x40", "\x1b\x0f", "", "\x1b\x2d\x31", "\x1b\x2d\x30", ""}},
        {2, {"\x1b\x40", "\x1b\x0f", "", "\x1b\x2d\x31", "\x1b\x2d\x30", ""}},
        {3, {"", "", "\x1b\x28\x73\x31\x36\x2e\x36\x36\x48", "\x1b\x26\x64\x44", "\x1b\x26\x64\x40", "\x0c"}},
        {4, {"\x1b\x45", "", "\x1b\x28\x73\x31\x34\x48", "\x1b\x26\x64\x30\x44", "\x1b\x26\x64\x40", "\x0c"}},
    };
    for (const auto& c : cases) {
        PrinterCodes codes;
        SetPrinterCodes(codes, c.type);
        EXPECT_EQ(codes.PrinterReset, c.want.PrinterReset) << c.type;
        EXPECT_EQ(codes.PrinterCondensed, c.want.PrinterCondensed) << c.type;
        EXPECT_EQ(codes.PrinterPitch, c.want.PrinterPitch) << c.type;
        EXPECT_EQ(codes.PrinterUnderlineOn, c.want.PrinterUnderlineOn) << c.type;
        EXPECT_EQ(codes.PrinterUnderlineOff, c.want.PrinterUnderlineOff) << c.type;
        EXPECT_EQ(codes.PrinterPageEject, c.want.PrinterPageEject) << c.type;
    }
}

TEST(PrinterCodes, AnUnknownTypeKeepsTheStrings) {
    PrinterCodes codes;
    SetPrinterCodes(codes, 4);
    SetPrinterCodes(codes, 5);
    SetPrinterCodes(codes, 0);
    EXPECT_EQ(codes.PrinterReset, "\x1b" "E");
    SetPrinterCodes(codes, 1);
    EXPECT_EQ(codes.PrinterReset, "\x1b@");
    EXPECT_EQ(codes.PrinterPageEject, "");
}

struct Port : ScratchTest {
    PrinterPort port{dir / "LPT1.PRN"};
};

TEST_F(Port, LinesAreAppendedWithCrLfAndEmptyStringsStillCostALine) {
    write_file(dir / "LPT1.PRN", "old\r\n");
    port.print_line("\x1b@");
    port.print_line("");
    port.print_line("Kopf");
    port.close();
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), "old\r\n\x1b@\r\n\r\nKopf\r\n");
}

TEST_F(Port, TheLineWidthBreaksLongLines) {
    port.print_line(std::string(80, 'a'));
    port.print_line(std::string(81, 'b'));
    port.set_width(140);
    port.print_line(std::string(150, 'c'));
    port.close();
    EXPECT_EQ(read_file(dir / "LPT1.PRN"),
              std::string(80, 'a') + "\r\n" + std::string(80, 'b') + "\r\nb\r\n" +
                  std::string(140, 'c') + "\r\n" + std::string(10, 'c') + "\r\n");
}

TEST_F(Port, AnInjectedFaultFailsOneLineWhichARetrySends) {
    port.inject_fault(27, 2);
    port.print_line("1");
    EXPECT_THROW(port.print_line("2"), RuntimeError);
    port.print_line("2");
    port.print_line("3");
    port.close();
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), "1\r\n2\r\n3\r\n");
}

// A disk that fills up: the writes fail (after `partial` bytes of the first one) while
// `failing` is set, like a printer out of paper until someone puts paper in.
// Writes no more than `n` bytes of the pieces, as a short write does.
ssize_t write_at_most(int fd, const iovec* pieces, int count, std::size_t n) {
    std::vector<iovec> cut;
    for (int i = 0; i < count && n > 0; ++i) {
        cut.push_back({pieces[i].iov_base, std::min(n, pieces[i].iov_len)});
        n -= cut.back().iov_len;
    }
    return ::writev(fd, cut.data(), static_cast<int>(cut.size()));
}

struct FullDisk {
    bool failing = false;
    std::size_t partial = 0;       // what the first failing write still takes
    std::size_t short_writes = 0;  // when not 0, the most any write takes
    std::size_t capacity = 0;      // when not 0, the file fills the disk at this size
    int failures = 0;
    PrinterPort::Writer writer() {
        return [this](int fd, const iovec* pieces, int count) -> ssize_t {
            std::size_t room = short_writes > 0 ? short_writes : SIZE_MAX;
            if (!failing && capacity > 0) {
                struct stat st {};
                ::fstat(fd, &st);
                room = std::min(room, capacity - std::min(capacity, static_cast<std::size_t>(st.st_size)));
                if (room == 0) {
                    ++failures;
                    errno = ENOSPC;
                    return -1;
                }
            }
            if (!failing) return write_at_most(fd, pieces, count, room);
            ++failures;
            if (partial > 0) {
                const std::size_t n = partial;
                partial = 0;
                return write_at_most(fd, pieces, count, n);
            }
            errno = ENOSPC;
            return -1;
        };
    }
};

std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back("Zeile " + std::to_string(i) + std::string(60, '.'));
    return lines;
}

// How many of numbered_lines' lines (about 70 bytes each) fill the port's write size for a file.
constexpr int kLinesPerWrite = static_cast<int>(PrinterPort::kFileWriteSize / 70);

std::string as_printed(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\r\n";
    return all;
}

TEST_F(Port, AFailingWriteLosesAndDoublesNoLineWhenTheLineIsSentAgain) {
    // The write fails with nothing written, or after part of the queue; each failed line
    // is sent again, as the handler's retry does, until the disk has room again.
    const std::vector<std::string> lines = numbered_lines(3 * kLinesPerWrite);
    for (const std::size_t partial : {std::size_t{0}, std::size_t{12345}, std::size_t{69 * 7}}) {
        SCOPED_TRACE(partial);
        std::filesystem::remove(dir / "LPT1.PRN");
        FullDisk disk;
        port.set_writer(disk.writer());
        int faults = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == kLinesPerWrite * 3 / 4) {  // before the first write
                disk.failing = true;
                disk.partial = partial;
            }
            for (;;) {
                try {
                    port.print_line(lines[i]);
                    break;
                } catch (const RuntimeError& e) {
                    EXPECT_EQ(e.code, err::DeviceFault);
                    if (++faults == 3) disk.failing = false;  // paper in after three tries
                }
            }
        }
        port.finish();
        port.close();
        EXPECT_EQ(faults, 3);
        EXPECT_EQ(read_file(dir / "LPT1.PRN"), as_printed(lines));
    }
}

TEST_F(Port, TheLastLinesOfAPrintoutFailAtItsEndAndARetryWritesThem) {
    const std::vector<std::string> lines = numbered_lines(20);
    FullDisk disk;
    port.set_writer(disk.writer());
    for (const std::string& l : lines) port.print_line(l);
    disk.failing = true;
    disk.partial = 500;
    EXPECT_THROW(port.finish(), RuntimeError);  // not a silent loss
    EXPECT_THROW(port.finish(), RuntimeError);
    disk.failing = false;
    port.finish();
    port.close();
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), as_printed(lines));
}

TEST_F(Port, ClosingWhileTheDiskIsFullKeepsWhatWasWritten) {
    FullDisk disk;
    port.set_writer(disk.writer());
    port.print_line("eins");
    port.finish();
    port.print_line("zwei");
    disk.failing = true;
    port.close();
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), "eins\r\n");
    disk.failing = false;
    port.print_line("drei");
    port.close();
    EXPECT_EQ(read_file(dir / "LPT1.PRN"), "eins\r\ndrei\r\n");
}

// Lines handed over as blocks of CR LF bytes (with or without their widest line told)
// against the same lines one by one: the same file, the same faults at the same lines,
// each failed line sent again once. Blocks are
// written from the caller's bytes after the queue, or their rest taken over as they are,
// so short and partial writes at odd byte counts check where each write goes on.
TEST_F(Port, LinesSentAsBlocksGoOutAsOneByOne) {
    constexpr std::size_t W = PrinterPort::kFileWriteSize;
    std::vector<std::string> lines = numbered_lines(4 * kLinesPerWrite + kLinesPerWrite / 4);
    lines[5] = std::string(150, 'w');  // wider than the printer: broken as print_line breaks it
    lines[6] = "";
    for (std::size_t i = 0; i < lines.size(); i += 37) lines[i] += std::string(i % 23, '+');  // uneven lengths
    struct Setup {
        const char* what;
        long fault_line;
        int fault_times;
        std::size_t capacity, short_writes;
    };
    const Setup setups[] = {
        {"no fault", 0, 0, 0, 0},
        {"injected fault, twice", kLinesPerWrite * 3 / 2, 2, 0, 0},
        {"injected fault on the first line", 1, 1, 0, 0},
        {"injected fault on the first line of a block", 257, 1, 0, 0},
        {"injected fault near the first write", kLinesPerWrite + 17, 1, 0, 0},
        {"full disk", 0, 0, W * 3 / 4 - 841, 0},
        {"full disk in the middle of a block", 0, 0, 2 * W + W / 5 + 13, 0},
        {"full disk one byte after a write", 0, 0, W + 1 + 69, 0},
        {"port taking 997 bytes a write", 0, 0, 0, 997},
        {"port taking 4099 bytes a write, then a full disk", 0, 0, 3 * W + 3395, 4099},
        {"injected fault and a full disk", 2 * kLinesPerWrite + 222, 1, 3 * W / 2 + 2, 0},
    };
    struct Outcome {
        std::string file;
        std::vector<std::pair<int, long>> faults;  // code, lines sent before it
        long sent;
    };
    auto send = [&](const Setup& s, std::size_t block, bool lend_buffer, bool tell_widest) {
        std::filesystem::remove(dir / "LPT1.PRN");
        PrinterPort port{dir / "LPT1.PRN"};
        port.set_width(140);
        port.set_timeout(std::chrono::milliseconds(200));  // a file is never busy: a write of nothing is a fault
        FullDisk disk;
        disk.short_writes = s.short_writes;
        disk.capacity = s.capacity;
        port.set_writer(disk.writer());
        if (s.fault_times > 0) port.inject_fault(27, s.fault_line, s.fault_times);
        std::vector<std::pair<int, long>> faults;
        auto retrying = [&](auto&& step) {
            for (;;) {
                try {
                    step();
                    return;
                } catch (const RuntimeError& e) {
                    faults.emplace_back(e.code, port.lines_sent());
                    if (e.code == err::DeviceFault && disk.failures == 3) disk.capacity = 0;  // paper in
                    if (faults.size() > 20) {
                        ADD_FAILURE() << "the retries never end";
                        return;
                    }
                }
            }
        };
        for (std::size_t at = 0; at < lines.size(); at += block) {
            if (block == 1) {
                retrying([&] { port.print_line(lines[at]); });
                continue;
            }
            std::string bytes;
            std::vector<std::uint32_t> ends;
            std::size_t widest = 0;
            for (std::size_t i = at; i < std::min(lines.size(), at + block); ++i) {
                bytes += lines[i] + "\r\n";
                ends.push_back(static_cast<std::uint32_t>(bytes.size()));
                widest = std::max(widest, lines[i].size());
            }
            if (!tell_widest) widest = PrinterPort::kWidthUnknown;
            std::size_t next = 0;
            if (lend_buffer) {
                // The port may take the buffer over and hand back another one.
                retrying([&] { port.print_lines(bytes, ends, next, widest); });
            } else {
                retrying([&] { port.print_lines(std::string_view(bytes), ends, next, widest); });
            }
            bytes.assign(bytes.size() + 100, '#');  // the caller's buffer is used again at once
        }
        retrying([&] { port.finish(); });
        const long sent = port.lines_sent();
        port.close();
        return Outcome{read_file(dir / "LPT1.PRN"), faults, sent};
    };
    std::vector<std::string> broken = lines;
    broken[5] = std::string(140, 'w') + "\r\n" + std::string(10, 'w');
    const std::string printed = as_printed(broken);
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.what);
        const Outcome one = send(s, 1, false, false);
        EXPECT_EQ(one.file, printed);
        EXPECT_EQ(one.faults.size(), static_cast<std::size_t>(s.fault_times + (s.capacity > 0 ? 3 : 0)));
        for (std::size_t block : {7, 256, 4000, 40000}) {
            for (bool lend : {false, true}) {
                // Told the widest line, the port skips looking at each line where all fit.
                for (bool widest : {false, true}) {
                    SCOPED_TRACE(testing::Message() << block << " lines a block" << (lend ? ", buffers lent" : "")
                                                    << (widest ? ", the widest line told" : ""));
                    const Outcome blocks = send(s, block, lend, widest);
                    EXPECT_EQ(blocks.file, one.file);
                    EXPECT_EQ(blocks.faults, one.faults);
                    EXPECT_EQ(blocks.sent, one.sent);
                }
            }
        }
    }
}

TEST(PortOpen, AnUnopenablePortIsADeviceFault) {
    PrinterPort port("/nonexistent-folder/LPT1.PRN");
    try {
        port.print_line("x");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, err::DeviceFault);
    }
}

// ---- Ports that are no plain file ---------------------------------------------------

using namespace std::chrono_literals;

int code_of_failure(const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError& e) {
        return e.code;
    }
    return 0;
}

// Reads a FIFO until its writer closes it.
std::string drain(int fd) {
    std::string got;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) return got;
    }
}

// A file system of `size` bytes with `free` bytes left besides the port's file, as
// fstatvfs reports it: what the port writes comes off the free space.
PrinterPort::SpaceProbe file_system(std::uint64_t size, std::uint64_t free) {
    return [=](int fd, struct statvfs* out) {
        struct stat st {};
        ::fstat(fd, &st);
        const auto used = static_cast<std::uint64_t>(st.st_size);
        *out = {};
        out->f_frsize = 1;
        out->f_bsize = 4096;
        out->f_blocks = size;
        out->f_bavail = free > used ? free - used : 0;
        return 0;
    };
}

// A character device keeps no reserve: it takes nothing from a file system.
TEST_F(Port, LinksDevicesAndFifosWithAReaderArePrintedTo) {
    write_file(dir / "target", "");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::string from_fifo;
    std::thread reader([&] {
        const int fd = ::open((dir / "fifo").c_str(), O_RDONLY);
        from_fifo = drain(fd);
        ::close(fd);
    });
    for (const char* name : {"link", "fifo", "/dev/null"}) {
        SCOPED_TRACE(name);
        port.set_path(dir / name);
        if (name[0] == '/') port.set_space_probe(file_system(1 << 30, 0));
        port.print_line("Zeile");
        port.finish();
        port.close();
    }
    reader.join();
    EXPECT_EQ(read_file(dir / "target"), "Zeile\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(from_fifo, "Zeile\r\n");
}

TEST_F(Port, AFifoWithoutAReaderIsATimeOutAndARetryWithAReaderPrints) {
    ASSERT_EQ(::mkfifo((dir / "LPT1.PRN").c_str(), 0600), 0);
    port.set_timeout(100ms);
    EXPECT_EQ(code_of_failure([&] { port.print_line("eins"); }), err::DeviceTimeout);

    // A reader that comes and goes: the lines sent while it listened arrive, and the
    // writes after it left are a time-out again, not the end of the program.
    const int reader = ::open((dir / "LPT1.PRN").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    port.print_line("eins");
    port.finish();
    char buf[64];
    EXPECT_EQ(::read(reader, buf, sizeof buf), 6);
    ::close(reader);
    port.print_line("zwei");
    EXPECT_EQ(code_of_failure([&] { port.finish(); }), err::DeviceTimeout);
}

TEST_F(Port, APortThatTakesNothingIsATimeOutAndLosesNoLine) {
    ASSERT_EQ(::mkfifo((dir / "LPT1.PRN").c_str(), 0600), 0);
    const int reader = ::open((dir / "LPT1.PRN").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    port.set_timeout(100ms);
    const std::vector<std::string> lines = numbered_lines(150);  // about 10 KB: more than the pipe holds
    for (const std::string& l : lines) port.print_line(l);
    EXPECT_EQ(code_of_failure([&] { port.finish(); }), err::DeviceTimeout);

    std::string got;
    std::thread printer([&] {
        ::fcntl(reader, F_SETFL, 0);
        got = drain(reader);
    });
    port.finish();
    port.close();
    printer.join();
    ::close(reader);
    EXPECT_EQ(got, as_printed(lines));
}

TEST_F(Port, PrintingLeavesAReserveOnTheFileSystemAndStopsOutOfPaperBeforeIt) {
    constexpr std::uint64_t MB = 1 << 20;
    constexpr std::uint64_t GB = 1 << 30;
    const std::vector<std::string> lines = numbered_lines(10);
    const std::uint64_t printout = as_printed(lines).size();
    struct Case {
        std::uint64_t size, free;
        bool fits;
    };
    const Case cases[] = {
        {10 * GB, 10 * GB / 100 + printout, true},       // 1 % of a small file system
        {10 * GB, 10 * GB / 100 + printout - 1, false},
        {1024 * GB, 256 * MB + printout, true},          // at most 256 MB of a large one
        {1024 * GB, 256 * MB + printout - 1, false},
        {10 * GB, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.free << " free");
        std::filesystem::remove(dir / "LPT1.PRN");
        port.set_space_probe(file_system(c.size, c.free));
        for (const std::string& l : lines) port.print_line(l);
        EXPECT_EQ(code_of_failure([&] { port.finish(); }), c.fits ? 0 : err::OutOfPaper);
        EXPECT_EQ(read_file(dir / "LPT1.PRN"), c.fits ? as_printed(lines) : "");
        // Room again (someone made space): the retry prints the whole printout once.
        port.set_space_probe(file_system(c.size, c.size));
        port.finish();
        port.close();
        EXPECT_EQ(read_file(dir / "LPT1.PRN"), as_printed(lines));
    }
}

TEST_F(Port, AFullTableStopsOutOfPaperAtTheLineThatWouldEatIntoTheReserve) {
    const std::uint64_t room = PrinterPort::kFileWriteSize * 3 / 2;  // one write fits, the next one not
    port.set_space_probe(file_system(std::uint64_t{1} << 30, (std::uint64_t{1} << 30) / 100 + room));
    const std::vector<std::string> lines = numbered_lines(3 * kLinesPerWrite);
    std::size_t sent = 0;
    int failure = 0;
    for (; sent < lines.size() && failure == 0; ++sent) failure = code_of_failure([&] { port.print_line(lines[sent]); });
    EXPECT_EQ(failure, err::OutOfPaper);
    const std::string printed = read_file(dir / "LPT1.PRN");
    EXPECT_GE(printed.size(), PrinterPort::kFileWriteSize);
    EXPECT_LE(printed.size(), room);
    EXPECT_EQ(as_printed(lines).substr(0, printed.size()), printed) << "whole lines, in order";
}

}  // namespace
