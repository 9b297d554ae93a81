// Text written straight into the text screen, the number writers, cursor
// parking and the numbered message box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

// Writes text at (column, row) with the attribute background * 16 +
// foreground; cells are linear, so text past column 79 continues on the next
// row. Returns the length of the text.
int PutText(int column, int row, int background, int foreground, const char* text);
// value in decimal ending at column + 5 for 1 to 6 digits.
void PutSize(int column, int row, int background, int foreground, int32_t value);
// 0 to 9999 left-aligned and padded with spaces to 5 cells; nothing above.
void PutNumber5(int column, int row, int background, int foreground, int16_t value);
// Below 1000, right-aligned in 3 cells without clearing the cells before it.
void PutNumber3(int column, int row, int background, int foreground, int16_t value);
void PutNumber(int column, int row, int background, int foreground, int32_t value);
// At least two upper-case hex digits.
void PutHexByte(int column, int row, int background, int foreground, uint16_t value);
// Hardware cursor to column 1, row 1, where the directory screen hides it.
void ParkCursor();
// The numbered messages of the red box.
namespace message {
enum : int16_t {
  kCannotShow = 1,            // "Can't show/play this resource!"
  kErrorReading = 2,          // "Error reading file!"
  kErrorWriting = 3,          // "Error writing file!"
  kCannotExport = 4,          // "Can't export. No GIF/WAV resource!"
  kErrorPlayingSound = 5,     // "Error playing sound resource!"
  kSoundBlasterAddress = 6,   // "SoundBlaster base adress error!"
  kCannotImport = 7,          // "Can't import. No GIF/WAV resource!"
  kNoTextureResource = 8,     // "Can't find texture-resource!"
  kNoPnamesMarked = 9,        // "Editing impossible - no pnames marked!"
  kNoTextureEdited = 10,      // "Can't save. No texture edited!"
  kTooManyPatches = 11,       // "Can't add.Reached maximum of 64 patches!"
  kTooManyBytes = 12,         // "Can't add. Reached maximum of 64k!"
  kNoPnamesResource = 13,     // "Can't find PNames resource!"
  kAdlibNotFound = 14,        // "AdLib not found. Can't play MUS-data."
  kMusDataError = 15,         // "Error writing/opening MUS-data."
  kInstrumentDataError = 16,  // "Error reading instr.data GENMIDI.OP2 !"
  kResourceExists = 17,       // "Warning: This resource already exists!"
};
}  // namespace message

// The red box with message n (1 to 17) and "Hit any key..."; waits for one
// character and redraws the directory screen.
void ShowMessage(int16_t n);
// A box of the same look for what the numbered texts cannot say: one row
// per line (each at most 40 characters, centred), then "Hit any key...".
// Waits and redraws as ShowMessage does.
void ShowMessageLines(const std::vector<std::string>& lines);

}  // namespace zeb
