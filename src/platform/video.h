#pragma once
// The stand-in for the PC's text video memory: 25 x 80 cells of a CP437 character and an
// attribute byte (foreground in the low nibble, background in the high nibble), plus the
// hardware cursor. Backends show it; the screen toolkit writes it.
#include <array>
#include <cstdint>

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct VideoMemory {
    std::array<Cell, kRows * kCols> cells{};
    int cursor_row = 1;  // 1-based
    int cursor_col = 1;
    bool cursor_visible = false;

    Cell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
    const Cell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
};

// Video modes as the BIOS reports them: 3 colour text, 7 monochrome text.
constexpr int kColourTextMode = 3;
constexpr int kMonoTextMode = 7;
