#include <cstring>

#include "zeb/browser/browser.h"
#include "zeb/browser/browser_commands.h"
#include "zeb/browser/dispatched_commands.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

void ClearSearch() {
  SearchString[0] = 0;
  SearchLength = 0;
}

// A sound with no device to play it on says so instead of doing nothing.
void TellNoSoundDevice() {
  ShowMessageLines({"Sound output device is None.", "Choose SB with ALT+S (setup) to hear it."});
}

// The viewer goes back to the table it showed after each F3's export.
void ShowColourTablesUntilLeft() {
  for (ColourTableChoice choice = ShowColourTables(0); choice.exportShown; choice = ShowColourTables(choice.shown)) {
    DrawDirectoryList();
    ExportColourTable(choice.shown);
  }
}

}  // namespace

void ShowOrPlayResource() {
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentIndex())];
  if (!PNamesEditMode && NamePrefixEquals(entry.name, "TEXT", 4)) {
    std::memcpy(TextureLumpName, entry.name, sizeof TextureLumpName);
    const SavedPosition saved = SavedPosition::Take();
    ClearSearch();
    OpenTextureDirectory();
    saved.Restore();
  } else if (!PNamesEditMode && NamePrefixEquals(entry.name, "PNAMES", 6)) {
    const SavedPosition saved = SavedPosition::Take();
    ClearSearch();
    EditPNames();
    saved.Restore();
  } else {
    // What no viewer takes may still be a map's marker or one of its lumps.
    if (GraphicKind == 0 && SoundFlag == 0 && SpeakerFlag == 0 && MusicFlag == 0 && TextScreenFlag == 0 &&
        ColourTableFlag == 0 && !ShowLevelMap())
      ShowMessage(message::kCannotShow);
    if (GraphicKind != 0) ShowGraphic();
    const bool soundOutput = Settings[kSoundOutputSB] == 1 || Settings[kSoundOutputSP] == 1;
    if (SoundFlag != 0 && soundOutput) PlaySound();
    // The speaker is the PC's own: it plays with either device chosen.
    if (SpeakerFlag != 0 && soundOutput) PlaySpeakerSound();
    // Music is the FM chip's, which plays whatever the device.
    if ((SoundFlag != 0 || SpeakerFlag != 0) && !soundOutput) TellNoSoundDevice();
    if (MusicFlag != 0) PlayMusic();
    if (TextScreenFlag != 0) ShowTextScreen();
    if (ColourTableFlag != 0) ShowColourTablesUntilLeft();
  }
  DrawDirectoryList();
}

void JumpToResource(const char* prefix, int16_t message) {
  const int hit = FindEntryByPrefix(prefix, static_cast<int>(std::strlen(prefix)));
  if (hit >= 0) {
    PositionOnEntry(hit);
    DrawDirectoryList();
    return;
  }
  DrawDirectoryList();
  ShowMessage(message);
}

void ExportByKind() {
  if (GraphicKind != 0)
    ExportImage();
  else if (SoundFlag != 0)
    ExportSound();
  else if (SpeakerFlag != 0)
    ExportSpeakerSound();
  else if (MusicFlag != 0)
    ExportMusic();
  else if (ColourTableFlag != 0)
    ExportColourTable(0);
  else
    ShowMessage(message::kCannotExport);
}

}  // namespace zeb
