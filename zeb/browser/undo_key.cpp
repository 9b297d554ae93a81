// ALT+U: the last change to the open WAD taken back from its journal; the
// directory is read again from the file, the cursor stays where it was.
#include <algorithm>

#include "zeb/browser/browser.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/lumps/wad_read_ahead.h"
#include "zeb/ui/directory_screen.h"

namespace zeb {

void UndoLastChangeKey() {
  const journal::UndoResult result = OpenWadJournal().UndoLast();
  if (result.outcome == journal::UndoResult::kUndone) {
    const int current = CurrentIndex();
    ForgetWadReadAhead();
    QuietLoad = 1;
    ReadPNames = 1;
    OpenWad->Seek(0);  // the reader starts where the stream stands
    ReadWadDirectory();
    if (EntryCount > 0) KeepCursorOnEntry(std::min(current, EntryCount - 1));
  }
  DrawDirectoryScreen();
  DrawDirectoryList();
  ShowStatusLine(UndoStatus(result));
}

}  // namespace zeb
