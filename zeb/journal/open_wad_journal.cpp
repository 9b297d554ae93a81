/*
 * Keeps one shared journal for the open WAD in a function-local static and turns what its recovery
 * or undo did into words. Each recovery, through the shared journal or a temporary one, overwrites
 * the file-scope notice, which TakeJournalNotice hands out once. Only the shared journal's attach
 * also sets lastRecovery. RecoverBeforeReading and EndHistoryWithNotice build their own
 * short-lived WadJournal, so the shared one stays attached to the open WAD.
 */
#include "zeb/journal/open_wad_journal.h"

#include "zeb/platform/machine.h"

namespace zeb {

namespace {

using journal::Recovery;
using journal::UndoResult;

// Replaced by every RecoverWithNotice call, with an empty string when the recovery did nothing.
std::string notice;
Recovery lastRecovery;

// The status line for what a recovery did, and the console line (without
// the marker and the WAD's name).
struct RecoveryWords {
  std::string status, console;
};

// kNothing gives two empty strings, so no console line is printed and the notice is cleared.
RecoveryWords Words(const Recovery& recovery) {
  switch (recovery.outcome) {
    case Recovery::kNothing: return {};
    case Recovery::kPutBack:
      return {"Put back: unfinished " + recovery.what,
              "the unfinished " + recovery.what + " was undone after a crash"};
    case Recovery::kUndoFinished:
      return {"Undone: " + recovery.what, "the unfinished undo of " + recovery.what + " was completed"};
    case Recovery::kHistoryEnded:
      return {"Changed outside ZEB: no undo history", "changed outside ZEB, its undo history ends here"};
    case Recovery::kFailed:
      return {"Can't put back unfinished " + recovery.what,
              "the unfinished " + recovery.what + " can't be undone: the WAD can't be written"};
  }
  return {};
}

}  // namespace

journal::WadJournal& OpenWadJournal() {
  static journal::WadJournal openWad;
  return openWad;
}

Recovery RecoverWithNotice(journal::WadJournal& journal, const std::string& name) {
  const Recovery recovery = journal.Recover();
  const RecoveryWords words = Words(recovery);
  notice = words.status;
  // The browser's screen takes the status line only.
  if (!words.console.empty() && !platform::Pc().screenOwned) platform::Pc().ConsoleWrite("\360 " + journal::BaseName(name) + ": " + words.console + ".\n");
  return recovery;
}

Recovery AttachOpenWadJournal(const std::string& name, platform::DosFile* wad, bool writable) {
  OpenWadJournal().Attach(name, wad, writable);
  // Attach comes first: Recover works from the WAD stream, name and writability it sets.
  lastRecovery = RecoverWithNotice(OpenWadJournal(), name);
  return lastRecovery;
}

Recovery LastJournalRecovery() { return lastRecovery; }

void RecoverBeforeReading(const std::string& name) {
  // Without a journal beside the file there is nothing to put right, and the WAD is not opened for
  // writing.
  if (!platform::DosFileExists(journal::JournalNameFor(name))) return;
  auto wad = platform::DosFile::Open(name, "rb+");
  if (!wad) return;
  journal::WadJournal journal;
  journal.Attach(name, wad.get(), true);
  RecoverWithNotice(journal, name);
}

void EndHistoryWithNotice(const std::string& name) {
  journal::WadJournal journal;
  // No stream is needed: EndHistory only checks and deletes the journal file.
  journal.Attach(name, nullptr, false);
  if (journal.EndHistory())
    platform::Pc().ConsoleWrite("\360 " + journal::BaseName(name) + " was rebuilt: its undo history ends here.\n");
}

std::string TakeJournalNotice() {
  std::string taken;
  // The swap leaves notice empty, so a second call returns "" until the next recovery.
  taken.swap(notice);
  return taken;
}

bool JournalGroup::End() {
  // ended_ is set before EndGroup, so the destructor after an explicit End does not lower the
  // group depth a second time.
  if (ended_) return true;
  ended_ = true;
  return OpenWadJournal().EndGroup();
}

std::vector<std::string> JournalRefusalLines(const journal::WadJournal& journal) {
  return {"Can't write the undo journal", journal::BaseName(journal.journalName()) + ": nothing was changed."};
}

std::string JournalRefusalLine(const journal::WadJournal& journal) {
  return "\360 Can't write the undo journal " + journal::BaseName(journal.journalName()) +
         ": nothing was changed.\n";
}

std::string UndoStatus(const UndoResult& result) {
  switch (result.outcome) {
    case UndoResult::kUndone: return "Undone: " + result.what;
    case UndoResult::kNothing: return "Nothing to undo";
    case UndoResult::kChangedOutside: return "Can't undo: WAD changed outside ZEB";
    case UndoResult::kReadOnly: return "Can't undo: WAD opened read-only";
    case UndoResult::kOff: return "Can't undo: ZEB_UNDO is off";
    case UndoResult::kFailed: return "Can't undo: error writing file";
  }
  return {};
}

}  // namespace zeb
