// The PNames editor: the PNAMES list with adding, deleting and saving names.
// The edits live in PNamesTable only until the editor ends and the open
// WAD's PNAMES is read again.
#include <cstring>
#include <string>

#include "zeb/browser/browser.h"
#include "zeb/browser/list_movement.h"
#include "zeb/browser/dispatched_commands.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/boxes.h"
#include "zeb/texture/list_rules.h"
#include "zeb/texture/pnames_list.h"
#include "zeb/texture/pnames_writer.h"
#include "zeb/texture/texture_directory.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kBlack = 0;

void ReadPNamesAgain() {
  const int hit = FindEntryByPrefix("PNAMES", 6);
  if (hit < 0 || !OpenWad) return;
  // Quiet: the console would write over the screen.
  const uint8_t quiet = QuietLoad;
  QuietLoad = 1;
  ReadPatchNames(ResourceDirectory[static_cast<size_t>(hit)], OpenWad->Length());
  QuietLoad = quiet;
  // Deleted names have moved the numbers: no texture is known to use them.
  for (uint16_t p = 0; p < PNameCount; ++p) PNamesTable[p].texture = kNoTexture;
}

// Told once, as the editor opens: the list is all that could be read.
void ReportDamage() {
  const std::string read = std::to_string(PNameCount);
  const int32_t stored = LastPNamesReading.stored;
  ShowMessageLines({"PNAMES is damaged:", (stored > 0 ? read + " of " + std::to_string(stored) : read) + " names read."});
  DrawPNamesList();
}

}  // namespace

void AddPNames() {
  UnmarkAll();
  const char* rows[] = {"   Now mark all graphic resources you want   ",
                        "       as new PNames. Graphics ONLY!         "};
  ShowDialogBox("", rows, 2);
  platform::Pc().ReadKey();
  const SavedPosition saved = SavedPosition::Take();
  ListTop = 0;
  CursorRow = 2;
  PNamesSelectMode = 1;
  DrawDirectoryScreen();
  DrawDirectoryList();
  RunBrowser();
  for (int i = 0; i < EntryCount && MarkedCount > 0 && PNameCount < UINT16_MAX; ++i) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
    if (!entry.mark) continue;
    if (PNamesTable.size() <= PNameCount) PNamesTable.resize(PNameCount + 1u);
    PNameEntry& added = PNamesTable[PNameCount++];
    std::memcpy(added.name, entry.name, sizeof added.name);
    added.resource = i;
    added.texture = kNoTexture;
  }
  UnmarkAll();
  saved.Restore();
  PNamesSelectMode = 0;
  DrawDirectoryScreen();
  DrawPNamesList();
}

void DeletePNames() {
  const int current = ListTop + CursorRow - 2;
  if (MarkedCount > 0) {
    for (uint16_t k = 0; k < PNameCount; ++k) {
      PNameEntry& name = PNamesTable[k];
      if (name.resource >= 0 && name.resource < EntryCount && ResourceDirectory[static_cast<size_t>(name.resource)].mark)
        name.resource = kDeletedPName;
    }
  } else if (current >= 0 && current < PNameCount) {
    PNamesTable[static_cast<size_t>(current)].resource = kDeletedPName;
  }
  RemoveDeletedPNames();
  ListPosition{ListTop, CursorRow, PNameCount}.KeepInside();
  DrawPNamesList();
}

bool SavePNamesDialog() {
  const char* rows[] = {"  Outfile:                                   "};
  ShowDialogBox(" Save PNames Data (WAD/RAW) ", rows, 1);
  std::strcpy(SecondFieldText, "PNAMES.RAW");
  PutText(39, 11, kMagenta, kBlack, SecondFieldText);
  if (EditSecondField(39, 11, kMagenta, kBlack) < 0) {
    DrawDirectoryScreen();
    DrawPNamesList();
    return false;
  }
  ParkCursor();
  std::string output = SecondFieldText;
  if (output.find('.') == std::string::npos) output += ".RAW";
  // After a refusal the edits stay, so that a name can be added back.
  if (SavePNamesData(output) == 0) return false;
  DrawDirectoryScreen();
  DrawPNamesList();
  return true;
}

void EditPNames() {
  const SavedPosition browser = SavedPosition::Take();
  PNamesEditMode = 1;
  PNamesListMode = 1;
  ListTop = 0;
  CursorRow = 2;
  DrawDirectoryScreen();
  DrawPNamesList();
  if (LastPNamesReading.damaged) ReportDamage();
  RunPNamesList();
  PNamesListMode = 0;
  PNamesEditMode = 0;
  browser.Restore();
  ReadPNamesAgain();
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
