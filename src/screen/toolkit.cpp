/*
 * Helpers that work on whole areas of the text screen: clearing, drawing strokes, and saving and
 * restoring a rectangle, plus a lookup of the video segment from the console's mode.
 */
#include "screen/toolkit.h"

#include "platform/console.h"

namespace ui {

int GetVideoMode(const Console& console) { return console.video_mode(); }

VideoSegment DetectVideoSegment(const Console& console) {
    int mode = GetVideoMode(console);
    VideoSegment v;
    // Mode 3 gives 0xB800 with snow_wait set, mode 7 gives 0xB000 without it.
    v.segment = mode <= 6 ? 0xB800 : 0xB000;
    v.snow_wait = v.segment == 0xB800;
    return v;
}

void ResetScreen(TextScreen& s) {
    s.colour(7, 0);
    s.clear();
}

namespace {
// Starts at column 2, so width 78 ends at column 79 and leaves columns 1 and 80 alone. The blanks
// take the current colours.
void blank_rows(TextScreen& s, int from_row, int to_row, int width) {
    const std::string blanks(width, ' ');
    for (int r = from_row; r <= to_row; ++r) {
        s.locate(r, 2);
        s.print_cp437(blanks);
    }
}
}  // namespace

void ClearFrameInterior(TextScreen& s) {
    // Rows 4 and 20 are left out and keep their cells.
    blank_rows(s, 2, 3, 78);
    blank_rows(s, 5, 19, 78);
    blank_rows(s, 21, 21, 78);
}

void ClearLeftPanel(TextScreen& s) { blank_rows(s, 4, 19, 37); }

void DrawStrokes(TextScreen& s, ColourPair c, std::span<const Stroke> strokes) {
    for (const Stroke& k : strokes)
        for (int row = k.first_row; row <= k.last_row; ++row) s.print_at(row, k.col, c, k.text);
}

// On the PC these copies waited for the display retrace before each cell so that colour
// adapters showed no snow; the screen model has nothing to wait for.
void SaveScreenRegion(const TextScreen& s, int top, int left, int rows, int cols,
                      std::string& chars, std::string& attrs) {
    // Cells are stored row by row, cell (k, c) at index k * cols + c; in a region 10 wide, k = 1
    // and c = 2 is byte 12.
    chars.assign(static_cast<std::size_t>(rows * cols), '\0');
    attrs.assign(static_cast<std::size_t>(rows * cols), '\0');
    std::size_t p = 0;
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c, ++p) {
            const Cell& cell = s.video().at(top + k, left + c);
            chars[p] = static_cast<char>(cell.ch);
            attrs[p] = static_cast<char>(cell.attr);
        }
}

void RestoreScreenRegion(TextScreen& s, int top, int left, int rows, int cols,
                         const std::string& chars, const std::string& attrs) {
    // Needs the rows and cols of the save, as another width would shift each row after the first.
    // Cells are written directly, so the cursor and current colour stay as they are.
    std::size_t p = 0;
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c, ++p) {
            if (p >= chars.size() || p >= attrs.size()) return;
            s.video().at(top + k, left + c) =
                Cell{static_cast<unsigned char>(chars[p]), static_cast<unsigned char>(attrs[p])};
        }
}

}  // namespace ui
