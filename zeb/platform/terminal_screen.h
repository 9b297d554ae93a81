// What the terminal presenter shows of the text screen, as pure functions:
// the glyph of a cell, which cells changed since the last frame, where the
// hardware cursor can be seen, and the notice for a terminal too small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::platform {

// The glyph a VGA shows for a byte, control codes included (0Dh is the note
// sign); 00h and FFh show as blank.
char32_t CellGlyph(uint8_t byte);

// A run of cells in one row, columns first..last inclusive.
struct CellSpan {
  int row = 0;
  int first = 0;
  int last = 0;
  bool operator==(const CellSpan&) const = default;
};

// The cells of `after` (text memory, character and attribute per cell) that
// differ from `before`, as runs per row. Runs closer than `joinGap` cells are
// joined: moving the terminal's cursor costs about as much as rewriting a few
// cells.
std::vector<CellSpan> ChangedSpans(const uint8_t* before, const uint8_t* after, int joinGap = 4);

// Every cell, one run per row: for the first frame and after a repaint.
std::vector<CellSpan> AllSpans();

// Whether the hardware cursor at (column, row) can be seen: it must be on the
// screen, and a VGA draws it in the cell's foreground colour, so over a cell
// whose foreground equals its background (the program parks it so) it is
// invisible.
bool CursorVisible(const uint8_t* textMemory, const uint8_t dac[768], int column, int row);

// The text screen as UTF-8 lines, trailing blanks cut, up to the last row
// that is not blank and at least to the row above the cursor, so that what
// follows starts on the cursor's row: what a shell window starts with.
std::string TextScreenLines(const uint8_t* textMemory, int cursorRow);
// The same in the cells' colours (the nearest of the sixteen ANSI colours),
// each line ending in the terminal's own colours again.
std::string ColouredTextScreenLines(const uint8_t* textMemory, const uint8_t dac[768], int cursorRow);

// The lines shown while the terminal is smaller than 80 x 25.
std::vector<std::string> TooSmallNotice(int columns, int rows);

}  // namespace zeb::platform
