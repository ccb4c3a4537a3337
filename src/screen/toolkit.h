#pragma once
// The screen operations the features share.
#include <span>
#include <string>

#include "screen/text_screen.h"

class Console;

namespace ui {

// Segment B800h (colour) or B000h (monochrome) and the snow-wait flag, from the video mode.
struct VideoSegment {
    unsigned segment = 0xB800;
    bool snow_wait = true;
};
VideoSegment DetectVideoSegment(const Console& console);
int GetVideoMode(const Console& console);

// Light grey on black, whole screen cleared, cursor top left.
void ResetScreen(TextScreen& s);
// 78 blanks from column 2 on rows 2, 3, 5-19 and 21, in the current colours.
void ClearFrameInterior(TextScreen& s);
// 37 blanks from column 2 on rows 4-19, in the current colours.
void ClearLeftPanel(TextScreen& s);

// A text drawn at the same column of each row from first_row to last_row: the pieces of
// frames, rules and windows.
struct Stroke {
    int first_row, last_row, col;
    std::string text;  // UTF-8
};
// The strokes in their order, in one colour pair, which stays the current one.
void DrawStrokes(TextScreen& s, ColourPair c, std::span<const Stroke> strokes);

// Exact copies of a rectangle's cells: rows x cols bytes of characters and of attributes.
void SaveScreenRegion(const TextScreen& s, int top, int left, int rows, int cols,
                      std::string& chars, std::string& attrs);
void RestoreScreenRegion(TextScreen& s, int top, int left, int rows, int cols,
                         const std::string& chars, const std::string& attrs);

}  // namespace ui
