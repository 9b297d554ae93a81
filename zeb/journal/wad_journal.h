// The undo history of one WAD file, kept in its journal beside it
// (DOOM2.WAD: DOOM2.ZUJ; journal_entries.h has the layout).
//
// A change to the WAD in place runs as
//   BeginChange   the journal takes the file's length, header and directory;
//                 false: it could not, and the WAD must not be touched
//   KeepBefore    before any other bytes below the old end are overwritten
//                 or cut off (bytes already kept, or appended, cost nothing)
//   NoteHeader    before the header is written
//   EndChange     the journal takes the new state, and the change stands
// so that at every moment the WAD and its journal can be put back to the
// state before the change or after it: at the next start (Recover) a WAD
// caught in the middle goes back to before. Changes inside a group (the
// marked entries of one command) form one step.
//
// The journal protects against zeb crashing or being killed; it does not
// wait for the disk (a sync costs more than the change itself).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zeb/journal/journal_entries.h"
#include "zeb/platform/dos_file.h"

namespace zeb::journal {

// The journal's name for a WAD's: its extension becomes ZUJ, in the case of
// the WAD's extension ("DOOM2.WAD": "DOOM2.ZUJ", "map.wad": "map.zuj").
std::string JournalNameFor(const std::string& wadName);

// What the look at a journal when its WAD was opened found and did.
struct Recovery {
  enum Outcome {
    kNothing,       // no journal, or the WAD is in the state it last recorded
    kPutBack,       // a change was caught in the middle: the WAD is as before it
    kUndoFinished,  // an undo was caught in the middle and is now complete
    kHistoryEnded,  // the WAD was changed outside zeb: the journal is gone
    kFailed,        // the WAD needs putting back but cannot be written
  };
  Outcome outcome = kNothing;
  std::string what;  // the change concerned
};

struct UndoResult {
  enum Outcome {
    kUndone,
    kNothing,         // no history (left)
    kChangedOutside,  // the WAD is not in the state the last change left
    kReadOnly,        // the WAD is open read-only
    kOff,             // ZEB_UNDO=off
    kFailed,          // a read or write failed (what remains is put right at the next start)
  };
  Outcome outcome = kNothing;
  std::string what;
};

class WadJournal {
 public:
  WadJournal() = default;
  WadJournal(const WadJournal&) = delete;
  WadJournal& operator=(const WadJournal&) = delete;

  // Journals the changes of wad, opened under wadName (writable: for update).
  // Nothing is read yet.
  void Attach(const std::string& wadName, platform::DosFile* wad, bool writable);
  // Forgets the WAD (before it is closed); a change still open stays in the
  // journal as unfinished.
  void Detach();
  bool attached() const { return wad_ != nullptr; }
  const std::string& journalName() const { return journalName_; }
  const std::string& wadName() const { return wadName_; }

  // Puts right what a crash left: run when the WAD is opened, before its
  // directory is read (the stream is left at the file's start). Costs one
  // look-up when there is no journal.
  Recovery Recover();

  // A change named verb + " " + object ("delete of" "DEMO1").
  bool BeginChange(const std::string& verb, const std::string& object);
  bool KeepBefore(int64_t offset, int64_t size);
  // Bytes about to be written into the header at offset at (the count at 4,
  // the directory offset at 8): the journal takes the header they make.
  bool NoteHeader(int64_t at, const uint8_t* bytes, size_t size);
  // changed: the WAD took the change. Returns whether it stands: when the
  // journal cannot record the new state, the WAD is put back and false
  // returned. Inside a group the step ends with the group.
  bool EndChange(bool changed);

  // The changes until EndGroup form one step ("import into 12 entries").
  void BeginGroup();
  // As EndChange, for the whole group: false when changes were made but
  // could not be recorded, and were undone.
  bool EndGroup();

  // Undoes the last recorded change.
  UndoResult UndoLast();
  // Removes the journal (the WAD was rebuilt); true when there was one.
  bool EndHistory();

 private:
  struct OpenStep {
    bool open = false;
    int64_t start = 0;         // of BEGN in the journal
    int64_t beforeLength = 0;
    std::vector<std::pair<int64_t, int64_t>> covered;  // kept ranges [from, to)
    std::string verb, object;  // the change tried last
    int made = 0;               // changes the WAD took
    std::string madeObject;     // the first of them
    bool changed = false;
  };

  bool Journaling() const { return wad_ != nullptr && writable_ && enabled_; }
  Recovery PutRight();
  std::string What() const;
  bool Append(const uint8_t* entry, size_t size);
  bool Append(const Bytes& entry) { return Append(entry.data(), entry.size()); }
  bool CloseStep();
  // Ends the step that the journal holds last: the file is put back as it
  // was before it and the step leaves the journal. False when the WAD could
  // not be written.
  bool TakeBack(platform::DosFile& journal, const Step& step, platform::DosFile& wad);
  // Cuts the journal at offset; a journal left without steps goes.
  void CutJournal(platform::DosFile& journal, int64_t offset);

  std::string wadName_;
  std::string journalName_;
  platform::DosFile* wad_ = nullptr;
  bool writable_ = false;
  bool enabled_ = true;
  int groupDepth_ = 0;
  OpenStep step_;
  std::unique_ptr<platform::DosFile> file_;  // the journal while a step is open
  int64_t end_ = 0;                          // where the next entry goes
  EntryBuffer entryBuffer_;
};

// The file name without its folders.
std::string BaseName(const std::string& name);

}  // namespace zeb::journal
