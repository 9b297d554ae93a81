/*
 * Draws the resource-directory text screen: a frame of 80 columns, the title and information box,
 * the key box with the help text of the active editor mode, and the search box. DrawDirectoryList
 * fills the 22 list rows from ListTop, highlights the entry under CursorRow, makes it CurrentEntry
 * and lets the installed filler draw the status panel. Callers draw the screen first and the list
 * after it, because the screen's frame redraws the list rows' edges.
 */
#include "zeb/ui/directory_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

// Until SetStatusPanelFiller is called, DrawDirectoryList leaves the status panel alone.
StatusPanelFiller statusPanelFiller = nullptr;
constexpr int kFirstListRow = 2;
// Rows 2 through 23 lie between the heading row 1 and the bottom frame line on row 24.
constexpr int kListRows = 22;

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// A number of the five-cell fields; numbers from 10000 on, which PutNumber5
// leaves out, are written in full.
void PutListNumber(int column, int row, int background, int foreground, int value) {
  if (value < 10000)
    PutNumber5(column, row, background, foreground, static_cast<int16_t>(value));
  else
    PutNumber(column, row, background, foreground, value);
}

void DrawFrame() {
  // Corner + 22 dashes + tee + 55 dashes + corner comes to 80 columns. The tee at column 23
  // divides the list from the panels.
  PutText(0, 0, 1, 15, ("\332" + Repeat('\304', 22) + "\302" + Repeat('\304', 55) + "\277").c_str());
  PutText(0, 1, 1, 15, ("\263 Num  Name       Size \263" + Repeat(' ', 55) + "\263").c_str());
  const std::string right = " \263" + Repeat(' ', 55) + "\263";
  for (int row = kFirstListRow; row < kFirstListRow + kListRows; ++row) {
    PutText(0, row, 1, 15, "\263 ");
    // Column 22 is a padding cell and column 23 the divider. Columns 2 to 21 are left for
    // DrawDirectoryList.
    PutText(22, row, 1, 15, right.c_str());
  }
  PutText(0, 24, 1, 15, ("\300" + Repeat('\304', 22) + "\301" + Repeat('\304', 55) + "\331").c_str());
}

void DrawTitleAndInformationBox() {
  PutText(28, 2, 1, 11, "\360 ZEB - Zebrafolio for Doom, Doom 2 & Heretic \360");
  PutText(42, 3, 1, 9, "v1.2 1/95");

  PutText(25, 5, 1, 15, ("\332" + Repeat('\304', 51) + "\277").c_str());
  PutText(25, 6, 1, 15, ("\263" + Repeat(' ', 51) + "\263").c_str());
  for (int row = 7; row <= 8; ++row) {
    PutText(25, row, 1, 15, "\263 ");
    // Rows 7 and 8 get 49 cells on background 0, from column 27 to 75, inside the box's blue
    // edges.
    PutText(27, row, 0, 15, Repeat(' ', 49).c_str());
    PutText(76, row, 1, 15, " \263");
  }
  PutText(25, 9, 1, 15, ("\300" + Repeat('\304', 51) + "\331").c_str());

  PutText(27, 6, 1, 11, "IWAD size: ");
  // With no WAD open, the size shows as 0.
  PutSize(38, 6, 1, 11, OpenWad ? static_cast<int32_t>(OpenWad->Length()) : 0);
  PutText(47, 6, 1, 11, "bytes");
  PutListNumber(72, 6, 1, 11, EntryCount);
  // "Entries: " at column 63 ends at column 71, just before the number written at 72.
  PutText(63, 6, 1, 11, "Entries: ");
}

void DrawKeyBox() {
  PutText(25, 11, 1, 15, ("\332" + Repeat('\304', 51) + "\277").c_str());
  PutText(25, 19, 1, 15, ("\300" + Repeat('\304', 51) + "\331").c_str());
  // Only the sides are drawn; the inside of the box is not cleared, so each mode's texts must
  // cover what an earlier screen left there.
  for (int row = 12; row <= 18; ++row) {
    PutText(25, row, 1, 15, "\263");
    PutText(77, row, 1, 15, "\263");
  }
}

void DrawBrowserTexts() {
  PutText(42, 10, 1, 15, "Resource-Directory");
  PutText(26, 12, 1, 11, " F1 - View Hex Dump     RET - Show/play resource   ");
  PutText(26, 13, 1, 11, " F2 - Export RAW        F6  - Import RAW >PWAD     ");
  // The picture format is the one "Primary graphic format" proposes.
  const std::string pictures = Settings[kPrimaryGraphicFormat] == 3 ? "PNG" : "GIF";
  PutText(26, 14, 1, 11, (" F3 - Export " + pictures + "/WAV    F7  - Import " + pictures + "/WAV >IWAD ").c_str());
  PutText(26, 15, 1, 11, (" F4 - Export >PWAD      F8  - Import " + pictures + "/WAV >PWAD ").c_str());
  PutText(26, 16, 1, 11, (" F5 - Import RAW >IWAD  F9  - Import " + pictures + "/WAV >RAW  ").c_str());
  PutText(26, 17, 1, 11, " -  - Delete resource(s)                           ");
  PutText(26, 18, 1, 7, " SPACE - Mark resource F10 - Unmark all ESC - Exit ");
  PutText(62, 20, 1, 7, " ALT_S-Setup");
  PutText(62, 21, 1, 7, " ALT_L-Load WAD");
  PutText(62, 22, 1, 7, " ALT_T-Textures");
  PutText(62, 23, 1, 7, " ALT_P-PNames");
  PutText(44, 21, 1, 7, " ALT_U-Undo");
  PutText(44, 22, 1, 7, " ALT_R-Rename R.");
  PutText(44, 23, 1, 7, " ALT_C-DOS Shell");
}

void DrawPNamesEditTexts() {
  PutText(36, 10, 1, 15, "Viewing/Editing PNames resource");
  PutText(26, 12, 1, 11, " RET - View resource   SPACE - Mark resource");
  PutText(26, 13, 1, 11, " F2  - Add pname(s)      '-' - Delete pname(s)");
  PutText(26, 14, 1, 11, " ESC - Abort             F10 - Save & Exit");
}

void DrawPNamesSelectTexts() {
  PutText(33, 10, 1, 15, "Resource-Directory, Select new PNames");
  PutText(26, 12, 1, 11, " RET - View resource     ESC - Done");
  PutText(26, 14, 1, 11, " SPACE - Mark resource   F10 - Unmark all");
  PutText(28, 18, 1, 15, "Mark only graphic resources you want as PNames");
}

void DrawPatchEditTexts() {
  PutText(34, 10, 1, 15, "Editing new texture patch [");
  PutNumber5(61, 10, 1, 15, NewTextureWidth);
  PutText(64, 10, 1, 15, ",");
  PutNumber5(65, 10, 1, 15, NewTextureHeight);
  PutText(68, 10, 1, 15, "]");
  PutText(26, 12, 1, 11, " RET   - View resource   F2  - View texture       ");
  PutText(26, 13, 1, 11, " F1    - List patches    F3  - Clear texture      ");
  PutText(26, 14, 1, 11, " ESC   - Abort editing   F10 - Save & Exit        ");
  // Row 15 is blanked explicitly because this mode has no text of its own there.
  PutText(26, 15, 1, 11, Repeat(' ', 50).c_str());
  PutText(26, 16, 1, 11, " SPACE - Add resource to texture                  ");
}

void DrawPNamesListTexts() {
  PutText(43, 10, 1, 15, "PNames-Directory");
  PutText(26, 12, 1, 11, " RET   - View resource");
  PutText(26, 13, 1, 11, " SPACE - Mark resource      F10 - Unmark all      ");
  PutText(26, 15, 1, 11, " ESC   - Abort              F2  - Edit Patch");
}

void DrawSearchBox() {
  PutText(25, 20, 1, 15, ("\332" + Repeat('\304', 16) + "\277").c_str());
  PutText(25, 21, 1, 15, "\263");
  PutText(26, 21, 1, 11, " Search string:");
  PutText(42, 21, 1, 15, "\263");
  PutText(25, 22, 1, 15, "\263 ");
  PutText(27, 22, 0, 7, Repeat(' ', 14).c_str());
  PutText(41, 22, 1, 15, " \263");
  PutText(25, 23, 1, 15, ("\300" + Repeat('\304', 16) + "\331").c_str());
}

// One list line: number, name and size of entry e in the given colours.
void DrawListLine(int row, int e, int background) {
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(e)];
  PutListNumber(2, row, background, 15, e + 1);
  char name[15];
  // Fourteen blanks followed by the name, which is up to 8 bytes and needs no NUL, cover columns 7
  // to 20, so a longer name from an earlier line is erased.
  std::memset(name, ' ', 14);
  name[14] = 0;
  std::memcpy(name, entry.name, strnlen(entry.name, 8));
  PutText(7, row, background, 15, name);
  // A size of seven digits reaches into the frame's padding cell; the cell
  // is put back first so that no digit of an earlier line stays there.
  PutText(22, row, 1, 15, " ");
  PutSize(16, row, background, 15, entry.size);
}

}  // namespace

void DrawDirectoryScreen() {
  ParkCursor();
  DrawFrame();
  DrawTitleAndInformationBox();
  DrawKeyBox();
  // Each mode test stands on its own, as the editors combine the flags.
  if (!PatchEditMode && !PNamesListMode && !TextureViewMode && !PNamesEditMode) DrawBrowserTexts();
  if (PNamesEditMode && !PNamesSelectMode) DrawPNamesEditTexts();
  if (PNamesSelectMode) DrawPNamesSelectTexts();
  if (PatchEditMode) DrawPatchEditTexts();
  // The list texts need both flags at once.
  if (PNamesListMode && TextureViewMode) DrawPNamesListTexts();
  if (!PatchEditMode) DrawSearchBox();
  // The parked cursor sits here, invisible on blue.
  PutText(1, 1, 1, 1, " ");
}

void ShowStatusLine(const std::string& text) {
  if (text.empty()) return;
  constexpr size_t kWidth = 49;  // between the frame's edges, as the boxes below
  // The text is cut to 49 cells and padded with blanks to 49 cells on row 4, so a shorter line
  // fully covers a longer earlier one.
  PutText(27, 4, 1, 14, (text.substr(0, kWidth) + std::string(kWidth - std::min(text.size(), kWidth), ' ')).c_str());
}

void DrawDirectoryList() {
  // An emptied search leaves nothing behind: the field is blanked in the
  // search box's colours.
  if (!PatchEditMode && SearchLength == 0) PutText(27, 22, 0, 7, "           ");
  PutText(27, 22, 0, 15, SearchString);
  // Marked entries use the background chosen in the settings, and unmarked entries use 0.
  const int markBackground = Settings[kMarkingColor];
  for (int i = 0; i < kListRows; ++i) {
    const int row = kFirstListRow + i;
    const int e = ListTop + i;
    // The position is kept inside the directory; the bound check only keeps a
    // stray position from reading past the table.
    if (i >= EntryCount || e < 0 || e >= EntryCount) {
      // Rows without an entry are blanked from column 2 to 21, and the padding cell is restored as
      // well, since a size may have reached into it.
      PutText(2, row, 0, 15, "                    ");
      PutText(22, row, 1, 15, " ");
      continue;
    }
    DrawListLine(row, e, ResourceDirectory[static_cast<size_t>(e)].mark == 1 ? markBackground : 0);
  }
  // Row 2 is the first list line, so with ListTop 40 and CursorRow 5 the current entry is 43,
  // shown as number 44.
  const int current = ListTop + CursorRow - 2;
  // Out of range, nothing is highlighted, CurrentEntry keeps its old value and the status panel is
  // not refilled.
  if (current < 0 || current >= EntryCount) return;
  // The cursor's line is drawn a second time over its normal look, on background 7.
  DrawListLine(CursorRow, current, 7);
  CurrentEntry = current;
  if (statusPanelFiller != nullptr) statusPanelFiller();
}

void SetStatusPanelFiller(StatusPanelFiller fill) { statusPanelFiller = fill; }

}  // namespace zeb
