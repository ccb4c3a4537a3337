/*
 * Keeps the screen as cells plus a cursor in video_; printed text goes byte by byte through
 * put_byte, which colours each cell and moves the cursor.
 */
#include "screen/text_screen.h"

#include <algorithm>

#include "cp437/cp437.h"

namespace ui {

void TextScreen::locate(int row, int col) {
    video_.cursor_row = std::clamp(row, 1, kRows);
    video_.cursor_col = std::clamp(col, 1, kCols);
}

void TextScreen::locate(int row, int col, bool cursor_visible) {
    locate(row, col);
    video_.cursor_visible = cursor_visible;
}

void TextScreen::put_byte(unsigned char b) {
    int& r = video_.cursor_row;
    int& c = video_.cursor_col;
    // After column 80 of row 25 the column stays at 81, and further bytes are dropped until locate
    // moves the cursor; the screen does not scroll.
    if (c > kCols) {  // past the last column: the next character starts the next row
        if (r >= kRows) return;
        ++r;
        c = 1;
    }
    // The background goes into the high four bits: fg 14 on bg 1 gives 0x1E.
    video_.at(r, c) = Cell{b, attribute_of(current_)};
    ++c;
    if (c > kCols && r < kRows) {
        ++r;
        c = 1;
    }
}

void TextScreen::print_cp437(std::string_view bytes) {
    for (unsigned char b : bytes) put_byte(b);
}

void TextScreen::print(std::string_view utf8) { print_cp437(cp437::from_utf8(utf8)); }

void TextScreen::print_at(int row, int col, ColourPair c, std::string_view utf8) {
    colour(c);
    locate(row, col);
    print(utf8);
}

void TextScreen::clear() {
    // The blanks take the current colours, so set the colour before clearing.
    video_.cells.fill(Cell{' ', attribute_of(current_)});
    locate(1, 1);
}

std::string TextScreen::row_bytes(int row, int col, int count) const {
    std::string out;
    // Cut off at the right edge: column 78 with count 10 gives three bytes.
    for (int c = col; c < col + count && c <= kCols; ++c) out += static_cast<char>(char_at(row, c));
    return out;
}

std::string TextScreen::row_text(int row, int col, int count) const {
    return cp437::to_utf8(row_bytes(row, col, count));
}

}  // namespace ui
