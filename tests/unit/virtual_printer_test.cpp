/*
 * Feeds printer bytes to a VirtualPrinter and compares the pages it hands to its callback with
 * expected ones written as short strings. Tables of cases go through check(), which prints the
 * bytes whole and one at a time, since a control sequence may be split between two reads.
 * Sequences and bytes the printer does not act on have a table of their own, which also checks the
 * skip counters. The last tests print a real result sheet and compare the exact positions from one
 * read with those from single bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "netpay_screens/result_screen.h"
#include "cp437/cp437.h"
#include "printer/printer_codes.h"
#include "printer/virtual_printer.h"

namespace {

using namespace std::string_literals;
using vprinter::Page;
using vprinter::VirtualPrinter;

// A page as text, one item per run, "<line>@<column at its pitch>/<cpi>:<text>", then one
// per underline, "_<line>:<from>-<to>" in hundredths of an inch.
std::vector<std::string> describe(const Page& page) {
    // Positions on a page are in inches, so x times the pitch gives the column: text that starts
    // at 0.4 inch is in column 8 at 20 characters per inch. The pitch is rounded to two places,
    // which makes condensed type read 17.14. Lines count from 0.
    std::vector<std::string> out;
    for (const auto& r : page.runs) {
        std::ostringstream s;
        s << r.line << '@' << std::lround(r.x * r.cpi) << '/' << std::round(r.cpi * 100) / 100 << ':'
          << page.text_of(r);
        out.push_back(s.str());
    }
    for (const auto& u : page.underlines)
        out.push_back("_" + std::to_string(u.line) + ":" + std::to_string(std::lround(u.x * 100)) + "-" +
                      std::to_string(std::lround(u.end * 100)));
    return out;
}

struct Printed {
    std::vector<std::vector<std::string>> pages;
    vprinter::Skipped skipped;
};

// Feeds the bytes in pieces of `piece` bytes (0: all at once).
Printed print(const std::string& bytes, int form_lines = 72, std::size_t piece = 0) {
    Printed p;
    // The callback describes the page at once and keeps only the strings, so nothing here depends
    // on the page living on after the call.
    VirtualPrinter printer([&](const Page& page) { p.pages.push_back(describe(page)); }, form_lines);
    if (piece == 0) {
        printer.feed(bytes);
    } else {
        for (std::size_t i = 0; i < bytes.size(); i += piece) printer.feed(std::string_view(bytes).substr(i, piece));
    }
    // The counters are read after finish(), because a sequence cut off at the end of the bytes can
    // only be counted once no more will come.
    printer.finish();
    EXPECT_EQ(printer.pages(), static_cast<long>(p.pages.size()));
    p.skipped = printer.skipped();
    return p;
}

using Pages = std::vector<std::vector<std::string>>;

// Each inner list of pages is one page in the notation of describe(), runs first and underlines
// after them.
struct Case {
    const char* what;
    std::string bytes;
    Pages pages;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Printed whole = print(c.bytes);
        EXPECT_EQ(whole.pages, c.pages) << c.what;
        // Nothing may be skipped, so only sequences the printer acts on belong in these tables.
        // Unknown ones go into the table with counters further down.
        EXPECT_EQ(whole.skipped.total(), 0) << c.what;
        // A sequence split between two reads means the same.
        EXPECT_EQ(print(c.bytes, 72, 1).pages, c.pages) << c.what << " (byte by byte)";
    }
}

TEST(VirtualPrinter, EscPControlStrings) {
    check({
        {"reset, then lines at pica pitch", "\x1b@\r\nAB\r\n\r\nC\r\n", {{"1@0/10:AB", "3@0/10:C"}}},
        {"condensed", "\x1b@\r\n\x1b\x0f\r\nTab\r\n", {{"2@0/17.14:Tab"}}},
        {"underline on and off",
         "\x1b@\r\n\r\n\r\n\x1b-1\r\nKopf\r\n\x1b-0\r\nText\r\n",
         {{"4@0/10:Kopf", "6@0/10:Text", "_4:0-40"}}},
        {"underline with the byte values 1 and 0", "a\x1b-\x01" "b\x1b-\x00" "c"s, {{"0@0/10:abc", "_0:10-20"}}},
        {"a reset ends condensed and underline", "\x1b\x0f\x1b-1x\r\n\x1b@y", {{"0@0/17.14:x", "_0:0-6"}, {"0@0/10:y"}}},
    });
}

TEST(VirtualPrinter, PclControlStrings) {
    check({
        {"reset and the pitch of type 4", "\x1b" "E\r\n\r\n\x1b(s14H\r\nZeile\r\n", {{"3@0/14:Zeile"}}},
        {"the pitch of type 3, without a reset", "\r\n\r\n\x1b(s16.66H\r\nZeile\r\n", {{"3@0/16.66:Zeile"}}},
        {"underline of type 3", "\x1b&dDKopf\r\n\x1b&d@Text", {{"0@0/10:Kopf", "1@0/10:Text", "_0:0-40"}}},
        {"underline of type 4", "\x1b&d0DKopf\r\n\x1b&d@Text", {{"0@0/10:Kopf", "1@0/10:Text", "_0:0-40"}}},
        {"floating underline", "\x1b&d3DK", {{"0@0/10:K", "_0:0-10"}}},
        {"FF ejects the page", "A\r\n\x0c\r\nB\r\n\x0c\r\n", {{"0@0/10:A"}, {"1@0/10:B"}}},
        {"FF goes back to the left margin", "A\x0c" "B", {{"0@0/10:A"}, {"0@0/10:B"}}},
    });
}

TEST(VirtualPrinter, LinesAndSpans) {
    // A change of underline does not split a run, but a change of pitch does. The new run starts
    // at the same place in inches: four characters at 10 per inch end at 0.4, which is column 8 at
    // 20 per inch and, rounded, column 7 at 17.14.
    check({
        {"underline spans keep their columns, the text stays one run",
         "ab\x1b-1cd\x1b-0ef",
         {{"0@0/10:abcdef", "_0:20-40"}}},
        {"underline struck on and off on every character is one line", "\x1b-1a\x1b-0\x1b-1b\x1b-0\x1b-1c",
         {{"0@0/10:abc", "_0:0-30"}}},
        {"a pitch set again to the same value splits nothing", "ab\x1b(s10Hcd\x1b\x0f\x1b\x0f" "e",
         {{"0@0/10:abcd", "0@7/17.14:e"}}},
        {"a character struck over and over at one place is kept at most twice", "A\rA\rA\rA\rA\rB",
         {{"0@0/10:A", "0@0/10:A", "0@0/10:B"}}},
        {"struck over at another pitch or underline it counts anew", "A\r\x1b-1A\rA\r\x1b(s12HA\rA",
         {{"0@0/10:A", "0@0/10:A", "0@0/12:A", "_0:0-10"}}},
        {"a pitch change in a line goes on where the line was", "abcd\x1b(s20Hxy",
         {{"0@0/10:abcd", "0@8/20:xy"}}},
        {"CR returns to the left margin, LF keeps the column", "abc\rX\nY",
         {{"0@0/10:abc", "0@0/10:X", "1@1/10:Y"}}},
        {"box drawing and umlauts are bytes of code page 437", cp437::from_utf8("┌─┐ für"),
         {{"0@0/10:" + cp437::from_utf8("┌─┐ für")}}},
        {"an underlined blank is printed", "\x1b-1 \x1b-0", {{"0@0/10: ", "_0:0-10"}}},
    });
}

TEST(VirtualPrinter, PrintoutsAndPageBreaks) {
    std::string full_form;
    for (int i = 0; i < 72; ++i) full_form += "L\r\n";
    check({
        {"two ESC/P printouts on two pages", "\x1b@\r\nA\r\n\x1b@\r\nB\r\n", {{"1@0/10:A"}, {"1@0/10:B"}}},
        {"two PCL printouts on two pages", "\x1b" "E\r\nA\r\n\x1b" "E\r\nB\r\n", {{"1@0/10:A"}, {"1@0/10:B"}}},
        {"a reset on a page with nothing visible sets the top of the form there",
         "\r\n\r\n\x1b@\r\nA", {{"1@0/10:A"}}},
        {"72 lines fill a page, the 73rd starts the next",
         full_form + "N", {[] {
              std::vector<std::string> lines;
              for (int i = 0; i < 72; ++i) lines.push_back(std::to_string(i) + "@0/10:L");
              return lines;
          }(),
          {"0@0/10:N"}}},
        {"blank lines and control strings alone print nothing", "\x1b@\r\n\x1b\x0f\r\n   \r\n\x0c\r\n", {}},
        {"nothing at all", "", {}},
    });
}

TEST(VirtualPrinter, FormLengthIsASetting) {
    // Five lines on a form of two take three pages, the last one half full.
    const Printed p = print("1\r\n2\r\n3\r\n4\r\n5", 2);
    EXPECT_EQ(p.pages, (Pages{{"0@0/10:1", "1@0/10:2"}, {"0@0/10:3", "1@0/10:4"}, {"0@0/10:5"}}));
}

TEST(VirtualPrinter, UnknownSequencesAndStrayBytesAreSkippedAndCounted) {
    // The three counters are separate: whole sequences, single control bytes, and characters past
    // the right edge.
    struct Skip {
        const char* what;
        std::string bytes;
        std::vector<std::string> page;
        long sequences, control_bytes, overflow;
    };
    // A combined PCL sequence counts once, even when one of its parameters takes effect. Raster
    // data is passed over by its stated length: of ABCd after a length of 3, only d is printed. Of
    // 330 characters at 10 per inch, 320 fit and 10 count as overflow.
    const Skip cases[] = {
        {"ESC/P bold", "a\x1bGb", {"0@0/10:ab"}, 1, 0, 0},
        {"unknown ESC - parameter", "a\x1b-5b", {"0@0/10:ab"}, 1, 0, 0},
        {"PCL font selection", "\x1b(s0p12v3Ta", {"0@0/10:a"}, 1, 0, 0},
        {"PCL symbol set without a group", "\x1b(10Ua", {"0@0/10:a"}, 1, 0, 0},
        {"PCL raster data is passed over", "\x1b*b3WABCd", {"0@0/10:d"}, 1, 0, 0},
        {"a pitch of nonsense keeps the pitch", "\x1b(s0Ha", {"0@0/10:a"}, 1, 0, 0},
        {"a known parameter among unknown ones still acts", "\x1b(s0p14h3Ta", {"0@0/14:a"}, 1, 0, 0},
        {"a broken PCL sequence", "\x1b&d\x01" "a", {"0@0/10:a"}, 1, 1, 0},
        {"ESC before a control byte, which still acts", "a\x1b\r" "b", {"0@0/10:a", "0@0/10:b"}, 1, 0, 0},
        {"ESC ESC", "\x1b\x1b@a", {"0@0/10:a"}, 1, 0, 0},
        {"stray control bytes", "a\x01\x07\x08\x09" "b\x00"s, {"0@0/10:ab"}, 0, 5, 0},
        {"ESC at the very end", "a\x1b", {"0@0/10:a"}, 1, 0, 0},
        {"a PCL sequence cut off at the end", "a\x1b(s1", {"0@0/10:a"}, 1, 0, 0},
        {"past the right edge", std::string(330, 'x'), {"0@0/10:" + std::string(320, 'x')}, 0, 0, 10},
    };
    for (const Skip& c : cases) {
        // Byte by byte, the printer must carry a half-read sequence and the rest of the raster
        // length from one feed to the next.
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
            const Printed p = print(c.bytes, 72, piece);
            ASSERT_EQ(p.pages.size(), 1u) << c.what;
            EXPECT_EQ(p.pages[0], c.page) << c.what;
            EXPECT_EQ(p.skipped.sequences, c.sequences) << c.what;
            EXPECT_EQ(p.skipped.control_bytes, c.control_bytes) << c.what;
            EXPECT_EQ(p.skipped.overflow, c.overflow) << c.what;
        }
    }
}

TEST(VirtualPrinter, PageWidthAndDepth) {
    VirtualPrinter printer(
        [](const Page& page) {
            // The depth counts the blank line between the two printed ones, and the width is that
            // of the longer line, 133 characters or about 7.76 inches.
            EXPECT_EQ(page.lines, 3);
            EXPECT_DOUBLE_EQ(page.width, 133 / vprinter::kCondensedCpi);
        },
        72);
    printer.feed("\x1b\x0f" + std::string(133, '-') + "\r\n\r\n" + std::string(50, '-'));
    printer.finish();
    // Without this, a callback that never ran would let the test pass unchecked.
    EXPECT_EQ(printer.pages(), 1);
}

// The result sheet as the program prints it, on both kinds of printer: one page, every
// line where the sheet has it, the heading underlined, at the type's pitch.
TEST(VirtualPrinter, ResultSheetOfTypes1And4) {
    payroll::PayrollCase c;
    c.gross_wage = 4000;
    payroll::MasterData m;
    for (double type : {1.0, 4.0}) {
        PrinterCodes codes;
        SetPrinterCodes(codes, type);
        const std::vector<std::string> sheet = netpay::result_sheet(c, m, codes, "Lohn April");
        std::string bytes;
        // Each entry becomes one line of paper, control strings included, so an index into sheet
        // is also the line number on the page.
        for (const std::string& l : sheet) bytes += l + "\r\n";
        const Printed p = print(bytes);
        ASSERT_EQ(p.pages.size(), 1u) << type;
        EXPECT_EQ(p.skipped.total(), 0) << type;
        const std::string pitch = type == 1 ? "/10" : "/14";
        EXPECT_EQ(p.pages[0][0], "4@0" + pitch + ":Lohn April") << type;
        // The heading, 15 lines of figures and one underline. The heading has 10 characters, so
        // the underline ends at 1.00 inch at pitch 10 and at 0.71 at pitch 14.
        ASSERT_EQ(p.pages[0].size(), 17u) << type;
        EXPECT_EQ(p.pages[0][16], type == 1 ? "_4:0-100" : "_4:0-71") << type;
        for (std::size_t i = 1; i < 16; ++i) {
            const std::size_t line = i + 5;  // the figures start on line 7 of the sheet
            EXPECT_EQ(p.pages[0][i], std::to_string(line) + "@0" + pitch + ":" + sheet[line]) << type << " " << line;
        }
    }
}

// Whether the bytes come in one read or one by one, every place on the page is the same to
// the last bit: characters one after another are put on as a whole where they can be.
TEST(VirtualPrinter, OneReadAndByteByByteAgreeExactly) {
    // describe() rounds and would hide small differences. Here 17 significant digits are written,
    // enough to tell any two doubles apart, so equal strings mean equal positions. The piece size
    // must not be 0, or the loop would never advance.
    const auto exact = [](const std::string& bytes, std::size_t piece) {
        std::vector<std::string> out;
        VirtualPrinter printer([&](const Page& page) {
            std::ostringstream s;
            s.precision(17);
            for (const auto& r : page.runs) s << r.line << ' ' << r.x << ' ' << r.cpi << ' ' << page.text_of(r) << '\n';
            for (const auto& u : page.underlines) s << '_' << u.line << ' ' << u.x << ' ' << u.end << '\n';
            s << page.lines << ' ' << page.width;
            out.push_back(s.str());
        });
        for (std::size_t i = 0; i < bytes.size(); i += piece) printer.feed(std::string_view(bytes).substr(i, piece));
        printer.finish();
        out.push_back(std::to_string(printer.skipped().total()));
        return out;
    };
    // 700 characters, well past the right edge: 380 of them overflow at 10 per inch, so the cut
    // and its count are compared as well.
    std::string long_line;
    for (int i = 0; i < 70; ++i) long_line += "0123456789";
    payroll::PayrollCase c;
    c.gross_wage = 4000;
    PrinterCodes codes;
    SetPrinterCodes(codes, 1);
    std::string sheet;
    for (const std::string& l : netpay::result_sheet(c, payroll::MasterData{}, codes, "Lohn April")) sheet += l + "\r\n";
    const std::vector<std::string> inputs = {
        "plain text\r\nsecond line  with  gaps\r\n\xff\xff  \r\n",
        "struck over\rstruck over\rstruck over\rSTRUCK\r\nabc\rabd\rxxxxxxxxxxxxxxxxxxxx\r\n",
        "\x1b-1underlined words\x1b-0 and not\r\n\x1b-1a\x1b-0b\x1b-1cd\r\n",
        "pica \x1b\x0f condensed \x1b@ pica again\x0c \x1b(s12H twelve \x1b(s10H ten\r\n",
        long_line + "\r\n" + long_line + long_line + "\r\n",
        sheet,
    };
    // A piece as long as the input makes a single read, which is compared with single bytes.
    for (const std::string& in : inputs) EXPECT_EQ(exact(in, in.size()), exact(in, 1)) << in;
}

}  // namespace
