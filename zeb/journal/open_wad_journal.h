// The journal of the WAD the program has open for its commands (OpenWad),
// and how the program tells what the journal did.
#pragma once

#include <string>
#include <vector>

#include "zeb/journal/wad_journal.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

journal::WadJournal& OpenWadJournal();

// Attaches the journal to the WAD just opened as wad under name, before its
// directory is read, and puts right what a crash left. What was done is
// printed on the console and kept for the browser's status line.
journal::Recovery AttachOpenWadJournal(const std::string& name, platform::DosFile* wad, bool writable);
// What the last attach found.
journal::Recovery LastJournalRecovery();

// The same for another WAD the program changes or reads in place (the PWAD
// of a merge).
journal::Recovery RecoverWithNotice(journal::WadJournal& journal, const std::string& name);

// The same for a WAD that is about to be read and rebuilt (a PWAD of -as).
void RecoverBeforeReading(const std::string& name);

// The file name was rebuilt from scratch (the cleaner): its history, when
// it had one, ends, and the console says so.
void EndHistoryWithNotice(const std::string& name);

// The status line the last attach left for the browser, once; empty when
// there is nothing to tell.
std::string TakeJournalNotice();

// The changes made to the open WAD while the object lives form one step of
// its history (a command over the marked entries). End() closes it early:
// false when the changes could not be recorded and were undone.
class JournalGroup {
 public:
  JournalGroup() { OpenWadJournal().BeginGroup(); }
  ~JournalGroup() { End(); }
  JournalGroup(const JournalGroup&) = delete;
  JournalGroup& operator=(const JournalGroup&) = delete;
  bool End();

 private:
  bool ended_ = false;
};

// The lines of the box shown when the journal refused a change.
std::vector<std::string> JournalRefusalLines(const journal::WadJournal& journal);
// The same as one console line.
std::string JournalRefusalLine(const journal::WadJournal& journal);
// The status line after an undo ("Undone: delete of DEMO1").
std::string UndoStatus(const journal::UndoResult& result);

}  // namespace zeb
