// -undo: the last change of a WAD taken back from its journal, without the
// browser.
#include <string>

#include "zeb/batch/batch.h"
#include "zeb/core/globals.h"
#include "zeb/core/run.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/platform/machine.h"

namespace zeb {

namespace {

using journal::UndoResult;

int16_t Told(const std::string& line, int16_t outcome) {
  platform::Pc().ConsoleWrite("\360 " + line + "\n");
  return outcome;
}

}  // namespace

int16_t UndoLastChange(const std::string* wadName) {
  journal::Recovery recovery;
  if (wadName == nullptr) {
    if (!SearchIwad()) return Told("Error reading main WAD file.", 0);
    recovery = LastJournalRecovery();
  } else {
    OpenWad = DosFile::Open(*wadName, "rb+");
    if (!OpenWad) return Told("Error reading input file.", 0);
    recovery = AttachOpenWadJournal(*wadName, OpenWad.get(), true);
  }
  // A change a crash left unfinished was the last one: the recovery took it
  // back (and said so).
  if (recovery.outcome == journal::Recovery::kPutBack || recovery.outcome == journal::Recovery::kUndoFinished)
    return 1;
  auto& journal = OpenWadJournal();
  const std::string wad = journal::BaseName(journal.wadName());
  const UndoResult result = journal.UndoLast();
  switch (result.outcome) {
    case UndoResult::kUndone: return Told("Undone in " + wad + ": " + result.what + ".", 1);
    case UndoResult::kNothing: return Told("Nothing to undo in " + wad + ".", 0);
    case UndoResult::kChangedOutside:
      return Told("Can't undo: " + wad + " was changed outside ZEB after the " + result.what + ".", 0);
    case UndoResult::kOff: return Told("Can't undo: ZEB_UNDO is off.", 0);
    case UndoResult::kReadOnly:
    case UndoResult::kFailed: break;
  }
  return Told("Can't undo: error writing " + wad + ".", 0);
}

}  // namespace zeb
