/*
 * Pure functions that turn 80 x 25 text memory (a character byte, then an attribute byte, per
 * cell) into what the terminal shows. They give the glyph for each byte, the runs of changed cells
 * for the redraw, whether the cursor can be seen under the DAC's colours, and the screen as plain
 * or ANSI-coloured UTF-8 lines. TextScreenLines and ColouredTextScreenLines share ScreenLines and
 * differ only in whether a DAC is passed.
 */
#include "zeb/platform/terminal_screen.h"

#include <algorithm>

#include "zeb/platform/cp437.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/terminal_colours.h"

namespace zeb::platform {

char32_t CellGlyph(uint8_t byte) {
  // FFh is a blank on the VGA; as U+00A0 some terminals draw it oddly wide.
  if (byte == 0xFF) return U' ';
  return kCp437Glyphs[byte];
}

// With joinGap 4, changes at columns 3, 6 and 12 of a row give {3,3}, which grows to {3,6} because
// 6 - 3 = 3 ≤ 4; then 12 - 6 = 6 pushes it and opens {12,12}. A run never crosses a row, because
// it is closed at each row's end.
std::vector<CellSpan> ChangedSpans(const uint8_t* before, const uint8_t* after, int joinGap) {
  std::vector<CellSpan> spans;
  for (int row = 0; row < kTextRows; ++row) {
    const int base = row * kTextColumns * 2;
    bool open = false;
    CellSpan span{row, 0, 0};
    for (int column = 0; column < kTextColumns; ++column) {
      const int i = base + column * 2;
      // A cell counts as changed when either its character or its attribute differs.
      if (before[i] == after[i] && before[i + 1] == after[i + 1]) continue;
      if (open && column - span.last <= joinGap) {
        span.last = column;
        continue;
      }
      if (open) spans.push_back(span);
      span = CellSpan{row, column, column};
      open = true;
    }
    if (open) spans.push_back(span);
  }
  return spans;
}

std::vector<CellSpan> AllSpans() {
  std::vector<CellSpan> spans;
  for (int row = 0; row < kTextRows; ++row) spans.push_back({row, 0, kTextColumns - 1});
  return spans;
}

bool CursorVisible(const uint8_t* textMemory, const uint8_t dac[768], int column, int row) {
  if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return false;
  CellColours colours = SplitAttribute(textMemory[(row * kTextColumns + column) * 2 + 1]);
  // Resolved RGB values are compared, not attribute indices, so two different indices that the DAC
  // maps to the same colour still hide the cursor.
  return !(TextColour(dac, colours.foreground) == TextColour(dac, colours.background));
}

namespace {

// The SGR sequence for an attribute byte: ANSI foreground 30..37 / 90..97
// and background 40..47 / 100..107.
std::string AttributeSgr(uint8_t attribute, const uint8_t dac[768]) {
  CellColours colours = SplitAttribute(attribute);
  int foreground = Nearest16(TextColour(dac, colours.foreground));
  int background = Nearest16(TextColour(dac, colours.background));
  // Colour 3 with base 30 gives 33; colour 12 gives 30 + 60 + 4 = 94.
  auto code = [](int colour, int base) { return colour < 8 ? base + colour : base + 60 + colour - 8; };
  return "\x1b[0;" + std::to_string(code(foreground, 30)) + ";" + std::to_string(code(background, 40)) + "m";
}

std::string ScreenLines(const uint8_t* textMemory, int cursorRow, const uint8_t* dac) {
  std::vector<std::string> lines;
  // Rows above the cursor are always emitted, even blank ones: with the cursor on row 5, rows 0 to
  // 4 come out.
  size_t lastUsed = static_cast<size_t>(std::clamp(cursorRow, 0, kTextRows));
  for (int row = 0; row < kTextRows; ++row) {
    int end = kTextColumns;
    // Trailing spaces, 00h and FFh count as blank and are cut.
    while (end > 0) {
      uint8_t c = textMemory[(row * kTextColumns + end - 1) * 2];
      if (c != ' ' && c != 0 && c != 0xFF) break;
      --end;
    }
    std::string line;
    int attribute = -1;
    for (int column = 0; column < end; ++column) {
      const uint8_t* cell = textMemory + (row * kTextColumns + column) * 2;
      // An SGR sequence goes out only when the attribute changes; the starting value of -1 forces
      // one before the first cell.
      if (dac != nullptr && cell[1] != attribute) {
        attribute = cell[1];
        line += AttributeSgr(cell[1], dac);
      }
      AppendUtf8(line, CellGlyph(cell[0]));
    }
    // The reset comes only after an SGR was written, so blank lines and plain output stay free of
    // escapes.
    if (attribute >= 0) line += "\x1b[0m";
    // lines.size() + 1 is this row's count: a non-blank row 10 makes lastUsed at least 11.
    if (end > 0) lastUsed = std::max(lastUsed, lines.size() + 1);
    lines.push_back(line);
  }
  std::string out;
  for (size_t i = 0; i < lastUsed; ++i) out += lines[i] + "\r\n";
  return out;
}

}  // namespace

std::string TextScreenLines(const uint8_t* textMemory, int cursorRow) {
  return ScreenLines(textMemory, cursorRow, nullptr);
}

std::string ColouredTextScreenLines(const uint8_t* textMemory, const uint8_t dac[768], int cursorRow) {
  return ScreenLines(textMemory, cursorRow, dac);
}

std::vector<std::string> TooSmallNotice(int columns, int rows) {
  return {"ZEB needs a terminal of at least 80 x 25 characters.",
          "This one has " + std::to_string(columns) + " x " + std::to_string(rows) + ": please enlarge it."};
}

}  // namespace zeb::platform
