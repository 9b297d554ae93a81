#include <cstdio>
#include <string>
#include <utility>

#include "zeb/browser/browser.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

void DrawLoadBox() {
  PutText(27, 10, 5, 15, (" \332 Load new PWAD (IWAD) " + std::string(23, '\304') + "\277 ").c_str());
  PutText(27, 11, 5, 15, " \263   Infile:                                   \263 ");
  PutText(27, 12, 5, 15, (" \300" + std::string(46, '\304') + "\331 ").c_str());
  std::snprintf(FirstFieldText, sizeof FirstFieldText, "%s", "*.WAD");
  PutText(39, 11, 5, 0, FirstFieldText);
}

}  // namespace

void LoadWad() {
  for (;;) {
    DrawLoadBox();
    if (EditFirstField(39, 11, 5, 0) < 0) break;
    ParkCursor();
    // Built apart from the 12-character field, which ".WAD" could overflow.
    std::string name = FirstFieldText;
    if (name.find('.') == std::string::npos) name += ".WAD";
    AuxFile = DosFile::Open(name, "rb+");
    if (!AuxFile) {
      ShowMessage(message::kErrorReading);
      continue;
    }
    // The stream just opened becomes the open WAD: no second open that
    // could fail after the old WAD is gone.
    OpenWad = std::move(AuxFile);
    AttachOpenWadJournal(name, OpenWad.get(), true);
    ReadPNames = 1;
    QuietLoad = 1;
    ReadWadDirectory();
    break;
  }
  ListTop = 0;
  CursorRow = 2;
  DrawDirectoryScreen();
  DrawDirectoryList();
  ShowStatusLine(TakeJournalNotice());
}

}  // namespace zeb
