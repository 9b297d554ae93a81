/*
 * Writes characters straight into text-screen memory, two bytes a cell. The number writers pick a
 * start column so that the digits end at a fixed column, then pass the text to PutText. Both
 * message boxes are red, 44 cells wide, and drawn at column 18 from row 10 down. Both end in
 * FinishMessageBox, which waits for one key and redraws the directory screen.
 */
#include "zeb/ui/screen.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"

namespace zeb {

namespace {

// Each entry is a whole middle row of the box; message n is entry n - 1.
const char* const kMessages[17] = {
    " \263     Can't show/play this resource!     \263 ",
    " \263          Error reading file!           \263 ",
    " \263          Error writing file!           \263 ",
    " \263   Can't export. No GIF/WAV resource!   \263 ",
    " \263      Error playing sound resource!     \263 ",
    " \263     SoundBlaster base adress error!    \263 ",
    " \263   Can't import. No GIF/WAV resource!   \263 ",
    " \263      Can't find texture-resource!      \263 ",
    " \263 Editing impossible - no pnames marked! \263 ",
    " \263     Can't save. No texture edited!     \263 ",
    " \263Can't add.Reached maximum of 64 patches!\263 ",
    " \263   Can't add. Reached maximum of 64k!   \263 ",
    " \263      Can't find PNames resource!       \263 ",
    " \263  AdLib not found. Can't play MUS-data. \263 ",
    " \263    Error writing/opening MUS-data.     \263 ",
    " \263 Error reading instr.data GENMIDI.OP2 ! \263 ",
    " \263 Warning: This resource already exists! \263 ",
};

}  // namespace

int PutText(int column, int row, int background, int foreground, const char* text) {
  auto& pc = platform::Pc();
  // Background goes in the high nibble: background 4 with foreground 15 gives attribute 79 (hex
  // 4F).
  uint8_t attribute = static_cast<uint8_t>(background * 16 + foreground);
  int length = static_cast<int>(std::strlen(text));
  // Cell c holds its character at byte 2c and its attribute at byte 2c + 1.
  int cell = row * platform::kTextColumns + column;
  for (int i = 0; i < length; ++i, ++cell) {
    // Linear cells; whatever would fall outside the screen memory is dropped.
    if (cell < 0 || cell >= platform::kTextColumns * platform::kTextRows) continue;
    pc.textMemory[cell * 2 + 1] = attribute;
    pc.textMemory[cell * 2] = static_cast<uint8_t>(text[i]);
  }
  return length;
}

void PutSize(int column, int row, int background, int foreground, int32_t value) {
  // The start moves left by one for each digit past the first, so the last digit lands at column +
  // 5: 1234 starts at column + 2.
  int start = column + 5;
  if (value >= 100000)
    start = column;
  else if (value >= 10000)
    start = column + 1;
  else if (value >= 1000)
    start = column + 2;
  else if (value >= 100)
    start = column + 3;
  else if (value >= 10)
    start = column + 4;
  PutText(start, row, background, foreground, std::to_string(value).c_str());
}

void PutNumber5(int column, int row, int background, int foreground, int16_t value) {
  if (value >= 10000) return;
  // Left-aligned in five cells; drawn for every line of the list, so
  // without a formatted print.
  char text[8] = {' ', ' ', ' ', ' ', ' ', '\0', '\0', '\0'};
  // to_chars writes only the digits, over the leading spaces, and no terminator: 42 becomes 42 and
  // three spaces, ended by text[5].
  std::to_chars(text, text + 7, value);
  PutText(column, row, background, foreground, text);
}

void PutNumber3(int column, int row, int background, int foreground, int16_t value) {
  if (value >= 1000) return;
  int start = value >= 100 ? column : value >= 10 ? column + 1 : column + 2;
  PutText(start, row, background, foreground, std::to_string(value).c_str());
}

void PutNumber(int column, int row, int background, int foreground, int32_t value) {
  PutText(column, row, background, foreground, std::to_string(value).c_str());
}

void PutHexByte(int column, int row, int background, int foreground, uint16_t value) {
  char text[8];
  // A value above 255 gives three or four digits, which the 8-byte buffer holds.
  std::snprintf(text, sizeof text, "%02X", value);
  PutText(column, row, background, foreground, text);
}

void ParkCursor() { platform::Pc().SetCursor(1, 1); }

namespace {

// The rows of the box below its message rows, then the wait and redraw.
void FinishMessageBox(int hitKeyRow) {
  const std::string bar(40, '\304');
  PutText(18, hitKeyRow, 4, 15, " \263");
  PutText(20, hitKeyRow, 4, 0, "             Hit any key...              ");
  PutText(60, hitKeyRow, 4, 15, "\263 ");
  PutText(18, hitKeyRow + 1, 4, 15, (" \300" + bar + "\331 ").c_str());
  platform::Pc().ReadKey();
  DrawDirectoryScreen();
  // The directory list is redrawn only when none of these three modes is set; PNamesEditMode and
  // PNamesSelectMode do not stop it.
  if (!PNamesListMode && !PatchEditMode && !TextureViewMode) DrawDirectoryList();
}

void DrawMessageTop() { PutText(18, 10, 4, 15, (" \332" + std::string(40, '\304') + "\277 ").c_str()); }

}  // namespace

void ShowMessage(int16_t n) {
  if (n < 1 || n > 17) return;
  DrawMessageTop();
  PutText(18, 11, 4, 15, kMessages[n - 1]);
  FinishMessageBox(12);
}

void ShowMessageLines(const std::vector<std::string>& lines) {
  DrawMessageTop();
  int row = 11;
  for (const std::string& line : lines) {
    std::string field(40, ' ');
    const std::string text = line.substr(0, 40);
    // Centred by halving the spare cells: a 10-character line starts 15 cells into the field.
    field.replace((40 - text.size()) / 2, text.size(), text);
    PutText(18, row++, 4, 15, (" \263" + field + "\263 ").c_str());
  }
  // The key prompt follows the last line: three lines fill rows 11 to 13, so the prompt is on row
  // 14 and the bottom edge on row 15.
  FinishMessageBox(row);
}

}  // namespace zeb
