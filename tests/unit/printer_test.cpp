#include <gtest/gtest.h>

#include "printer/printer_codes.h"
#include "printer/printer_port.h"
#include "screen/errors.h"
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
