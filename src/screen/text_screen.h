#pragma once
// The 80 x 25 text screen as the program writes it: cursor-positioned output in the
// current colour pair, and read-back of every cell.
#include <string>
#include <string_view>

#include "platform/video.h"

namespace ui {

struct ColourPair {
    int fg = 0;
    int bg = 0;
    bool operator==(const ColourPair&) const = default;
};

inline unsigned char attribute_of(ColourPair c) {
    return static_cast<unsigned char>(((c.bg & 0x0F) << 4) | (c.fg & 0x0F));
}

class TextScreen {
public:
    VideoMemory& video() { return video_; }
    const VideoMemory& video() const { return video_; }

    // Cursor to a 1-based row and column (clamped to the screen).
    void locate(int row, int col);
    void locate(int row, int col, bool cursor_visible);
    void show_cursor(bool visible) { video_.cursor_visible = visible; }
    int cursor_row() const { return video_.cursor_row; }
    int cursor_col() const { return video_.cursor_col; }

    void colour(ColourPair c) { current_ = c; }
    void colour(int fg, int bg) { current_ = {fg, bg}; }
    ColourPair colour() const { return current_; }

    // Writes UTF-8 text (converted to CP437) at the cursor in the current colours; the
    // cursor moves on, wrapping to the next row after column 80 and stopping at the end.
    void print(std::string_view utf8);
    // The same for text that already is CP437.
    void print_cp437(std::string_view bytes);
    void put_byte(unsigned char b);
    // UTF-8 text at a place in a colour pair, which stays the current one.
    void print_at(int row, int col, ColourPair c, std::string_view utf8);

    // Clears the whole screen in the current colours, cursor to the top left.
    void clear();

    unsigned char char_at(int row, int col) const { return video_.at(row, col).ch; }
    unsigned char attr_at(int row, int col) const { return video_.at(row, col).attr; }
    ColourPair colour_at(int row, int col) const {
        unsigned char a = attr_at(row, col);
        return {a & 0x0F, a >> 4};
    }
    // The characters of a row (or part of it) as UTF-8, for tests and diagnostics.
    std::string row_text(int row, int col = 1, int count = kCols) const;
    // The CP437 bytes of part of a row.
    std::string row_bytes(int row, int col = 1, int count = kCols) const;

private:
    VideoMemory video_;
    ColourPair current_{7, 0};
};

}  // namespace ui
