#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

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

struct Port : ::testing::Test {
    std::filesystem::path dir = make_scratch_folder();
    PrinterPort port{dir / "LPT1.PRN"};
    ~Port() override { std::filesystem::remove_all(dir); }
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
struct FullDisk {
    bool failing = false;
    std::size_t partial = 0;
    int failures = 0;
    PrinterPort::Writer writer() {
        return [this](int fd, const void* data, std::size_t size) -> ssize_t {
            if (!failing) return ::write(fd, data, size);
            ++failures;
            if (partial > 0) {
                const std::size_t n = std::min(partial, size);
                partial = 0;
                return ::write(fd, data, n);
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

std::string as_printed(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\r\n";
    return all;
}

TEST_F(Port, AFailingWriteLosesAndDoublesNoLineWhenTheLineIsSentAgain) {
    // The write fails with nothing written, or after part of the queue; each failed line
    // is sent again, as the handler's retry does, until the disk has room again.
    const std::vector<std::string> lines = numbered_lines(3000);
    for (const std::size_t partial : {std::size_t{0}, std::size_t{12345}, std::size_t{69 * 7}}) {
        SCOPED_TRACE(partial);
        std::filesystem::remove(dir / "LPT1.PRN");
        FullDisk disk;
        port.set_writer(disk.writer());
        int faults = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 700) {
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

TEST(PortOpen, AnUnopenablePortIsADeviceFault) {
    PrinterPort port("/nonexistent-folder/LPT1.PRN");
    try {
        port.print_line("x");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, err::DeviceFault);
    }
}

}  // namespace
