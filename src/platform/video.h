#pragma once
// The stand-in for the PC's text video memory: 25 x 80 cells of a CP437 character and an
// attribute byte (foreground in the low nibble, background in the high nibble), plus the
// hardware cursor. Backends show it; the screen toolkit writes it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

    // A cell outside 25 x 80 is a program fault: stop at once rather than write elsewhere.
    Cell& at(int row, int col) { return cells[index(row, col)]; }
    const Cell& at(int row, int col) const { return cells[index(row, col)]; }

    static std::size_t index(int row, int col) {
        if (row < 1 || row > kRows || col < 1 || col > kCols) std::abort();
        return static_cast<std::size_t>((row - 1) * kCols + (col - 1));
    }
};

// Video modes as the BIOS reports them: 3 colour text, 7 monochrome text.
constexpr int kColourTextMode = 3;
constexpr int kMonoTextMode = 7;
