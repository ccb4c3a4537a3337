/*
 * Checks the text screen, its conversion to code page 437 and the helpers that save, clear and
 * restore parts of it. The tests of the region helpers share one course: paint fills the screen
 * with a known pattern, a copy of the video memory is kept, the helper runs, and the cells are
 * compared with that copy. Rows and columns count from 1 throughout.
 */
#include <gtest/gtest.h>

#include "cp437/cp437.h"
#include "platform/headless_console.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"

namespace {

// Neighbours in a row differ by 1 in their byte and cells one below the other by 80, so a region
// put back one row or column off does not match.
void paint(ui::TextScreen& s) {
    for (int r = 1; r <= kRows; ++r) {
        s.colour(r % 16, (r * 3) % 8);
        s.locate(r, 1);
        for (int c = 1; c <= kCols; ++c) s.put_byte(static_cast<unsigned char>((r * 80 + c) % 256));
    }
}

TEST(TextScreen, PrintConvertsToCodePage437AndReadsBack) {
    ui::TextScreen s;
    s.colour(14, 1);
    s.locate(3, 5);
    s.print("gültig ╔═╗ ß");
    EXPECT_EQ(s.char_at(3, 6), 0x81);  // ü
    EXPECT_EQ(s.char_at(3, 12), 0xC9);  // ╔
    EXPECT_EQ(s.row_text(3, 5, 12), "gültig ╔═╗ ß");
    // The foreground is in the low four bits and the background above them: 14 + 1 * 16 = 0x1E.
    EXPECT_EQ(s.attr_at(3, 5), 0x1E);
    // The cursor moves by characters, not by UTF-8 bytes: 5 + 12 = 17.
    EXPECT_EQ(s.cursor_col(), 17);
}

TEST(TextScreen, WritingPastColumn80ContinuesOnTheNextRow) {
    ui::TextScreen s;
    s.locate(2, 79);
    s.print("abc");
    EXPECT_EQ(s.row_text(2, 79, 2), "ab");
    EXPECT_EQ(s.row_text(3, 1, 1), "c");
    s.locate(25, 80);
    s.print("xy");  // the last cell takes x, y has nowhere to go
    EXPECT_EQ(s.row_text(25, 80, 1), "x");
}

TEST(Cp437, RoundTripsEveryByteThatHasAGlyph) {
    for (int b = 1; b < 255; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(cp437::from_utf8(cp437::to_utf8(one)), one) << b;
    }
    // Byte 255 reads as a plain blank, so it has no way back and stays out of the loop.
    EXPECT_EQ(cp437::to_utf8("\xff"), " ");
    EXPECT_EQ(cp437::from_utf8("\xe2\x86\x91\xe2\x86\x93"), "\x18\x19");  // ↑↓
}

TEST(Toolkit, SaveAndRestoreARegionGiveBackEveryCell) {
    ui::TextScreen s;
    paint(s);
    const VideoMemory before = s.video();
    std::string chars, attrs;
    SaveScreenRegion(s, 5, 5, 15, 69, chars, attrs);
    // 15 rows of 69 columns are 1035 bytes, kept row by row; index 69 is therefore the first cell
    // of the second row, (6, 5).
    EXPECT_EQ(chars.size(), 1035u);
    EXPECT_EQ(attrs.size(), 1035u);
    EXPECT_EQ(static_cast<unsigned char>(chars[0]), s.char_at(5, 5));
    EXPECT_EQ(static_cast<unsigned char>(attrs[69]), s.attr_at(6, 5));
    s.colour(7, 0);
    for (int r = 5; r < 20; ++r) {
        s.locate(r, 5);
        s.print(std::string(69, '#'));
    }
    RestoreScreenRegion(s, 5, 5, 15, 69, chars, attrs);
    // Comparing the whole screen also proves that nothing outside the region was touched.
    EXPECT_EQ(s.video().cells, before.cells);
}

TEST(Toolkit, ClearFrameInteriorKeepsTheBorderAndSeparators) {
    ui::TextScreen s;
    paint(s);
    const VideoMemory before = s.video();
    s.colour(15, 1);
    ClearFrameInterior(s);
    for (int r = 1; r <= 25; ++r) {
        // Rows 1, 4, 20 and 22 to 25 must stay whole, as must columns 1 and 80 of the cleared
        // rows.
        const bool cleared = r == 2 || r == 3 || (r >= 5 && r <= 19) || r == 21;
        for (int c = 1; c <= 80; ++c) {
            const bool inside = cleared && c >= 2 && c <= 79;
            if (inside) {
                EXPECT_EQ(s.char_at(r, c), ' ');
                EXPECT_EQ(s.attr_at(r, c), 0x1F);
            } else {
                EXPECT_EQ(s.video().at(r, c), before.at(r, c)) << r << "," << c;
            }
        }
    }
}

TEST(Toolkit, ClearLeftPanelAndResetScreen) {
    ui::TextScreen s;
    paint(s);
    const VideoMemory before = s.video();
    ClearLeftPanel(s);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            if (r >= 4 && r <= 19 && c >= 2 && c <= 38) { EXPECT_EQ(s.char_at(r, c), ' '); }
            else EXPECT_EQ(s.video().at(r, c), before.at(r, c));
        }
    ResetScreen(s);
    EXPECT_EQ(s.char_at(12, 40), ' ');
    EXPECT_EQ(s.attr_at(25, 80), 0x07);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 1);
}

TEST(Toolkit, VideoModeDecidesTheSegment) {
    HeadlessConsole con;
    con.set_video_mode(3);
    EXPECT_EQ(ui::DetectVideoSegment(con).segment, 0xB800u);
    EXPECT_TRUE(ui::DetectVideoSegment(con).snow_wait);
    con.set_video_mode(7);
    EXPECT_EQ(ui::DetectVideoSegment(con).segment, 0xB000u);
    EXPECT_FALSE(ui::DetectVideoSegment(con).snow_wait);
}

}  // namespace
