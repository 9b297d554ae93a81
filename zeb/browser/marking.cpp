/*
 * Marks and unmarks entries for the commands that act on several at once. MarkedCount must always
 * equal the number of entries whose mark is 1.
 */
#include "zeb/browser/browser.h"
#include "zeb/browser/browser_commands.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/ui/directory_screen.h"

namespace zeb {

void ToggleMarkAndStep() {
  WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentIndex())];
  if (entry.mark == 1) {
    entry.mark = 0;
    --MarkedCount;
  } else {
    entry.mark = 1;
    ++MarkedCount;
  }
  // The cursor moves on, so repeated presses mark a run of entries; on the last entry it stays
  // put.
  StepDown();
  DrawDirectoryList();
}

void UnmarkAll() {
  for (int i = 0; i < EntryCount; ++i) ResourceDirectory[static_cast<size_t>(i)].mark = 0;
  MarkedCount = 0;
}

}  // namespace zeb
