/*
 * Shows the Program Setup box and edits the Settings entries in place while it is open. Up and
 * Down move between ten option rows. Left and Right toggle a two-way row or step a three-way row
 * among its choices. Every key ends in DrawSetupOptions, which redraws the marks from Settings and
 * applies the derived values. ESC leaves without writing, RET writes first and reports a failed
 * write, and both redraw the directory screen and list.
 */
#include "zeb/ui/setup_screen.h"

#include <string>

#include "zeb/core/settings.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kColumn = 13;
// Option row r (1 to 10) is screen row 9 + r, so the rows run from 10 to 19.
constexpr int kFirstOptionRow = 10;
constexpr int kOptionCount = 10;
constexpr int kLabelColumn = 16;
// Columns of the X in the brackets of the first, second and third choice.
constexpr int kChoiceColumns[3] = {41, 50, 59};

// The 0 of an extended key matches none of these and only redraws; the arrow's scan code that
// follows is then taken.
enum Key : uint8_t { kEscape = 27, kReturn = 13, kLeft = 75, kRight = 77, kUp = 72, kDown = 80 };

struct OptionLine {
  const char* text;
  const char* label;
};

// The label repeats the line's text from column 16, past the frame's space and side bar, so that
// it can be redrawn in black over it.
const OptionLine kOptions[kOptionCount] = {
    {" \263 Primary graphic format: [ ] GIF  [ ] PCX  [ ] PNG  \263 ", "Primary graphic format:"},
    {" \263 Primary sound format:   [ ] WAV  [ ] VOC           \263 ", "Primary sound format:"},
    {" \263 Primary texture format: [ ] WAD  [ ] RAW  [ ] TXT  \263 ", "Primary texture format:"},
    {" \263 Sound output device:    [ ] SB   [ ] SP   [ ] None \263 ", "Sound output device:"},
    {" \263 Window & real palette:  [ ] NO   [ ] YES           \263 ", "Window & real palette:"},
    {" \263 Put marked to ONE PWad: [ ] NO   [ ] YES           \263 ", "Put marked to ONE PWad:"},
    {" \263 Directory sort:         [ ] NAME [ ] DATE          \263 ", "Directory sort:"},
    {" \263 Marking color:          [ ] BLUE [ ] RED           \263 ", "Marking color:"},
    {" \263 SB Base Adress:         [ ] 220h [ ] 240h          \263 ", "SB Base Adress:"},
    {" \263 Palette choice:         [ ] DOOM [ ] HERETIC       \263 ", "Palette choice:"},
};

// The two-way option of each row (1-based); the three-way rows 1, 3 and 4
// are handled apart.
SettingIndex TwoWaySetting(int row) {
  switch (row) {
    case 2: return kPrimarySoundFormat;
    case 5: return kWindowAndRealPalette;
    case 6: return kPutMarkedToOnePwad;
    case 7: return kDirectorySort;
    case 8: return kMarkingColor;
    case 9: return kSbBaseAdress;
    default: return kPaletteChoice;
  }
}

// Rows 9 and 10 count their choices from 0, the others from 1.
bool TakesFirstChoice(int row) {
  const uint8_t value = Settings[TwoWaySetting(row)];
  // Palette choice 1 marks HERETIC and 0 marks DOOM; on the other rows 1 marks the first choice
  // and any other value the second.
  return row >= 9 ? value == 0 : value == 1;
}

void MarkChoice(int row, int choice) {
  PutText(kChoiceColumns[choice], kFirstOptionRow + row - 1, 5, 0, "X");
}

bool IsThreeWay(int row) { return row == 1 || row == 3 || row == 4; }

// The choice shown for the three-way rows, 1 to 3 (0 when none applies).
// A graphic format other than GIF and PNG shows as PCX, as it always did.
int ThreeWayPosition(int row) {
  if (row == 1) return Settings[kPrimaryGraphicFormat] == 1 ? 1 : Settings[kPrimaryGraphicFormat] == 3 ? 3 : 2;
  // Row 3 returns the stored value as it is; outside 1 to 3 nothing is marked, and the arrows step
  // on from it, so a value of 0 with Right becomes 1.
  if (row == 3) return Settings[kPrimaryTextureFormat];
  // SB wins when both flags are set; neither set reads as None.
  if (Settings[kSoundOutputSB] == 1) return 1;
  if (Settings[kSoundOutputSP] == 1) return 2;
  return 3;
}

void ToggleTwoWay(int row) {
  uint8_t& value = Settings[TwoWaySetting(row)];
  // Rows 9 and 10 flip between 0 and 1, row 8 between 1 and 4, and the rest between 1 and 2; any
  // other stored value becomes the first of the pair, so 3 on row 8 becomes 1.
  if (row >= 9)
    value = value == 0 ? 1 : 0;
  else if (row == 8)
    value = value == 1 ? 4 : 1;
  else
    value = value == 1 ? 2 : 1;
}

void SetThreeWay(int row, int position) {
  if (row == 1) {
    Settings[kPrimaryGraphicFormat] = static_cast<uint8_t>(position);
    return;
  }
  if (row == 3) {
    Settings[kPrimaryTextureFormat] = static_cast<uint8_t>(position);
    return;
  }
  // Position 3 clears both flags, which reads back as None.
  Settings[kSoundOutputSB] = position == 1 ? 1 : 0;
  Settings[kSoundOutputSP] = position == 2 ? 1 : 0;
}

void DrawFrame() {
  const std::string bars52(52, '\304');
  const std::string blank = " \263" + std::string(52, ' ') + "\263 ";
  PutText(kColumn, 8, 5, 15, (" \332 Program Setup " + std::string(37, '\304') + "\277 ").c_str());
  PutText(kColumn, 9, 5, 15, blank.c_str());
  // Only nine option lines are drawn here; DrawSetupOptions, called next, draws all ten.
  for (int row = 1; row <= 9; ++row) PutText(kColumn, kFirstOptionRow + row - 1, 5, 15, kOptions[row - 1].text);
  PutText(kColumn, 20, 5, 15, blank.c_str());
  PutText(kColumn, 21, 5, 15, " \263 ESC-Ok             ARROWS-Move            RET-Save \263 ");
  PutText(kColumn, 22, 5, 15, (" \300" + bars52 + "\331 ").c_str());
}

}  // namespace

void DrawSetupOptions(int currentRow) {
  // The plain lines go first, so the earlier X marks and the black label are wiped.
  for (int row = 1; row <= kOptionCount; ++row)
    PutText(kColumn, kFirstOptionRow + row - 1, 5, 15, kOptions[row - 1].text);
  for (int row = 1; row <= kOptionCount; ++row) {
    if (row == 1) {
      MarkChoice(row, ThreeWayPosition(row) - 1);
    } else if (row == 3) {
      const uint8_t format = Settings[kPrimaryTextureFormat];
      if (format >= 1 && format <= 3) MarkChoice(row, format - 1);
    } else if (row == 4) {
      if (Settings[kSoundOutputSB] == 1) MarkChoice(row, 0);
      if (Settings[kSoundOutputSP] == 1) MarkChoice(row, 1);
      // Both flags set gives two marks on this row.
      if (Settings[kSoundOutputSB] == 0 && Settings[kSoundOutputSP] == 0) MarkChoice(row, 2);
    } else {
      MarkChoice(row, TakesFirstChoice(row) ? 0 : 1);
    }
  }
  PutText(kLabelColumn, kFirstOptionRow + currentRow - 1, 5, 0, kOptions[currentRow - 1].label);
  ApplyDerivedValues();
}

void SetupScreen() {
  auto& pc = platform::Pc();
  int row = 1;
  int position = ThreeWayPosition(row);
  DrawFrame();
  DrawSetupOptions(row);
  for (;;) {
    const uint8_t key = pc.ReadKey();
    if (key == kEscape) break;  // the changes stay for this run
    if (key == kReturn) {
      if (!WriteSettings()) ShowMessage(message::kErrorWriting);
      break;
    }
    if (key == kLeft || key == kRight) {
      if (IsThreeWay(row)) {
        if (key == kLeft && position > 1) --position;
        if (key == kRight && position < 3) ++position;
        // The new choice is stored at once, so moving rows or pressing ESC keeps it.
        SetThreeWay(row, position);
      } else {
        ToggleTwoWay(row);
      }
    }
    if (key == kUp || key == kDown) {
      if (key == kUp && row > 1) --row;
      if (key == kDown && row < kOptionCount) ++row;
      // Reloaded from Settings so that Left and Right step from the new row's stored choice;
      // two-way rows ignore it.
      position = IsThreeWay(row) ? ThreeWayPosition(row) : 0;
    }
    DrawSetupOptions(row);
  }
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
