// Drawing: the video memory's cells go out as Unicode in their colours, only those that
// changed since the last draw.
#include <cstring>

#include "cp437/cp437.h"
#include "platform/terminal_parts.h"

void TerminalConsole::draw(const VideoMemory& video) {
    // Nothing changed since the last draw (a table printing polls once per row): the
    // terminal is up to date already.
    if (shown_valid_ && std::memcmp(shown_.cells.data(), video.cells.data(), sizeof video.cells) == 0 &&
        shown_.cursor_row == video.cursor_row &&
        shown_.cursor_col == video.cursor_col && shown_.cursor_visible == video.cursor_visible)
        return;
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            const Cell& cell = video.at(row, col);
            if (shown_valid_ && shown_.at(row, col) == cell) continue;
            const Look look = look_of(cell.attr);
            const wchar_t glyph[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.ch)), L'\0'};
            cchar_t cc;
            setcchar(&cc, glyph, static_cast<attr_t>(look.attrs), look.pair, nullptr);
            mvadd_wch(row - 1, col - 1, &cc);
        }
    }
    shown_ = video;
    shown_valid_ = true;
    const int cursor = video.cursor_visible ? 1 : 0;
    if (cursor != screen_->cursor) {
        curs_set(cursor);
        screen_->cursor = cursor;
    }
    move(video.cursor_row - 1, video.cursor_col - 1);
    refresh();
}
