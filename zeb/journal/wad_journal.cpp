#include "zeb/journal/wad_journal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "zeb/platform/little_endian.h"

namespace zeb::journal {

namespace {

using platform::DosFile;

bool SwitchedOff() {
  std::string value = platform::DosGetEnvironment("ZEB_UNDO");
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "off" || value == "0" || value == "no";
}

// Whether the WAD is in the state the step found: length, header,
// directory, and every byte it kept.
bool IsBefore(DosFile& wad, const Step& step, const Fingerprint& now) {
  const WadState& before = step.before;
  if (now.length != before.length || !std::equal(before.header.begin(), before.header.end(), now.header.begin()))
    return false;
  Bytes bytes(before.directory.size());
  if (wad.ReadAt(before.directoryOffset, bytes.data(), bytes.size()) != bytes.size() || bytes != before.directory)
    return false;
  for (const KeptBytes& kept : step.kept) {
    bytes.resize(kept.bytes.size());
    if (wad.ReadAt(kept.offset, bytes.data(), bytes.size()) != bytes.size() || bytes != kept.bytes) return false;
  }
  return true;
}

bool IsAfter(const Step& step, const Fingerprint& now) { return step.done && now == step.after; }

// Whether the WAD can be one that the step left half-way: its header is
// one the step wrote or found. A file with any other header is not the one
// the journal knows, and is not written to.
bool InTheMiddle(const Step& step, const Fingerprint& now) {
  WadHeader found{};
  std::copy(step.before.header.begin(), step.before.header.end(), found.begin());
  if (now.header == found) return true;
  if (step.done && now.header == step.after.header) return true;
  return std::find(step.headers.begin(), step.headers.end(), now.header) != step.headers.end();
}

// Writes the step's kept bytes, directory and header back and cuts the file
// at its old length; the header goes after the directory it names.
bool PutBack(DosFile& wad, const Step& step) {
  bool ok = true;
  for (auto kept = step.kept.rbegin(); kept != step.kept.rend(); ++kept)
    ok = wad.Seek(kept->offset) && wad.Write(kept->bytes.data(), kept->bytes.size()) == kept->bytes.size() && ok;
  const WadState& before = step.before;
  if (!before.directory.empty())
    ok = wad.Seek(before.directoryOffset) &&
         wad.Write(before.directory.data(), before.directory.size()) == before.directory.size() && ok;
  ok = wad.Flush() && ok;
  if (!before.header.empty())
    ok = wad.Seek(0) && wad.Write(before.header.data(), before.header.size()) == before.header.size() && ok;
  ok = wad.Flush() && ok;
  ok = wad.Truncate(before.length) && ok;
  return wad.Flush() && ok;
}

}  // namespace

std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string JournalNameFor(const std::string& wadName) {
  const size_t baseStart = wadName.size() - BaseName(wadName).size();
  const size_t dot = wadName.rfind('.');
  if (dot == std::string::npos || dot < baseStart || dot + 1 == wadName.size()) return wadName + ".ZUJ";
  const std::string extension = wadName.substr(dot + 1);
  if (SameDosName(extension, "ZUJ")) return wadName + ".ZUJ";
  const bool lower = std::islower(static_cast<unsigned char>(extension[0])) != 0;
  return wadName.substr(0, dot + 1) + (lower ? "zuj" : "ZUJ");
}

void WadJournal::Attach(const std::string& wadName, DosFile* wad, bool writable) {
  Detach();
  wadName_ = wadName;
  // Beside the file as it is named on disk: "DOOM2.ZUJ" for a DOOM2.WAD
  // opened as "doom2.wad".
  journalName_ = JournalNameFor(platform::ResolveDosName(wadName));
  wad_ = wad;
  writable_ = writable;
  enabled_ = !SwitchedOff();
}

void WadJournal::Detach() {
  file_.reset();
  step_ = {};
  groupDepth_ = 0;
  wad_ = nullptr;
}

std::string WadJournal::What() const {
  // Named by the changes that were made; before the first, by the first tried.
  if (step_.made > 1) return step_.verb + " " + std::to_string(step_.made) + " entries";
  return step_.verb + " " + (step_.made == 1 ? step_.madeObject : step_.object);
}

bool WadJournal::Append(const uint8_t* entry, size_t size) {
  if (!file_ || !file_->Seek(end_) || file_->Write(entry, size) != size || !file_->Flush()) {
    // A piece of the entry would be taken for a torn one; it goes at once.
    if (file_) file_->Truncate(end_);
    return false;
  }
  end_ += static_cast<int64_t>(size);
  return true;
}

void WadJournal::CutJournal(DosFile& journal, int64_t offset) {
  if (offset <= kSignatureSize) {
    journal.Truncate(0);
    platform::DosDelete(journalName_);
    return;
  }
  journal.Truncate(offset);
}

Recovery WadJournal::Recover() {
  const Recovery recovery = PutRight();
  // The directory reader begins where the stream stands.
  if (wad_ != nullptr) wad_->Seek(0);
  return recovery;
}

Recovery WadJournal::PutRight() {
  if (wad_ == nullptr || !enabled_ || !platform::DosFileExists(journalName_)) return {};
  auto journal = DosFile::OpenOwn(journalName_, false);
  if (!journal) return {};
  const JournalIndex index = IndexJournal(*journal);
  if (!index.ours) return {};  // a file of that name that is no journal stays as it is
  if (index.steps.empty()) {
    CutJournal(*journal, 0);
    return {};
  }
  if (journal->Length() > index.validEnd) journal->Truncate(index.validEnd);
  // A step whose entries fail their check from some point on ends there:
  // the WAD was not touched behind the last whole entry.
  StepPlaces last = index.steps.back();
  std::optional<Step> step;
  while (!last.entries.empty() && !(step = LoadStep(*journal, last))) last.entries.pop_back();
  if (!step) {
    CutJournal(*journal, index.steps.back().entries.front().offset);
    return {};
  }
  if (!SameDosName(step->wadName, BaseName(wadName_))) return {};  // another WAD's journal
  if (step->end < index.validEnd) journal->Truncate(step->end);

  const Fingerprint now = FingerprintOf(*wad_);
  if (IsAfter(*step, now)) {
    // An undo that had not begun to write.
    if (step->undoing) journal->Truncate(last.entries.back().offset);
    return {};
  }
  if (IsBefore(*wad_, *step, now)) {
    CutJournal(*journal, step->start);
    return {};
  }
  if ((!step->done || step->undoing) && InTheMiddle(*step, now)) {
    std::unique_ptr<DosFile> ownStream;
    DosFile* wad = wad_;
    if (!writable_) {
      ownStream = DosFile::Open(wadName_, "rb+");
      wad = ownStream.get();
    }
    const Recovery::Outcome done = step->done ? Recovery::kUndoFinished : Recovery::kPutBack;
    if (wad == nullptr || !TakeBack(*journal, *step, *wad)) return {Recovery::kFailed, step->what};
    return {done, step->what};
  }
  // The WAD was changed by other means since: the history does not fit it.
  journal.reset();
  platform::DosDelete(journalName_);
  return {Recovery::kHistoryEnded, step->what};
}

bool WadJournal::TakeBack(DosFile& journal, const Step& step, DosFile& wad) {
  if (!PutBack(wad, step) || !IsBefore(wad, step, FingerprintOf(wad))) return false;
  CutJournal(journal, step.start);
  return true;
}

bool WadJournal::BeginChange(const std::string& verb, const std::string& object) {
  if (!Journaling()) return true;
  if (step_.open) {
    step_.object = object;
    return true;
  }
  file_ = DosFile::OpenOwn(journalName_, true);
  if (!file_) return false;
  file_->Unbuffered();  // an entry goes out in one write, when it is made
  JournalIndex index = IndexJournal(*file_);
  step_ = {};
  step_.verb = verb;
  step_.object = object;
  // The entry goes behind room for the signature, which a new journal
  // takes in the same write.
  Fingerprint before;
  const size_t entryEnd =
      index.ours ? BuildBeginEntry(*wad_, BaseName(wadName_), What(), entryBuffer_, kSignatureSize, before, step_.covered)
                 : 0;
  if (entryEnd == 0) {
    file_.reset();
    return false;
  }
  size_t entryStart = kSignatureSize;
  if (!index.steps.empty()) {
    const std::optional<Step> last = LoadStepEnd(*file_, index.steps.back());
    // What a crash left is put right when the WAD is opened; a journal
    // still in disorder, or another WAD's, is not written to.
    if (!last || !SameDosName(last->wadName, BaseName(wadName_)) || last->end != index.validEnd) {
      file_.reset();
      return false;
    }
    // A WAD changed by other means since: the old history cannot be
    // undone on it any more, and a new one begins.
    if (!IsAfter(*last, before)) index = {true, 0, {}};
  }
  if (index.validEnd == 0) {
    // Made afresh (also over a signature cut short).
    if (!file_->Truncate(0)) {
      file_.reset();
      return false;
    }
    std::memcpy(entryBuffer_.data(), kSignature, kSignatureSize);
    entryStart = 0;
  }
  end_ = index.validEnd;
  if (file_->Length() > end_) file_->Truncate(end_);
  if (!Append(entryBuffer_.data() + entryStart, entryEnd - entryStart)) {
    if (end_ == 0) CutJournal(*file_, 0);
    file_.reset();
    step_ = {};
    return false;
  }
  step_.open = true;
  step_.start = std::max(index.validEnd, kSignatureSize);
  step_.beforeLength = before.length;
  return true;
}

bool WadJournal::KeepBefore(int64_t offset, int64_t size) {
  if (!Journaling() || !step_.open) return true;
  int64_t from = std::max<int64_t>(offset, 0);
  const int64_t to = std::min(offset + size, step_.beforeLength);
  // The pieces of [from, to) that no kept range holds yet, front to back.
  std::sort(step_.covered.begin(), step_.covered.end());
  std::vector<std::pair<int64_t, int64_t>> pieces;
  for (const auto& [coveredFrom, coveredTo] : step_.covered) {
    if (from >= to) break;
    if (coveredTo <= from || coveredFrom >= coveredTo) continue;
    if (coveredFrom > from) pieces.push_back({from, std::min(coveredFrom, to)});
    from = std::max(from, coveredTo);
  }
  if (from < to) pieces.push_back({from, to});
  for (const auto& [pieceFrom, pieceTo] : pieces) {
    Bytes bytes(static_cast<size_t>(pieceTo - pieceFrom));
    if (wad_->ReadAt(pieceFrom, bytes.data(), bytes.size()) != bytes.size()) return false;
    if (!Append(KeepEntry(pieceFrom, bytes.data(), bytes.size()))) return false;
    step_.covered.push_back({pieceFrom, pieceTo});
  }
  return true;
}

bool WadJournal::NoteHeader(int64_t at, const uint8_t* bytes, size_t size) {
  if (!Journaling() || !step_.open) return true;
  if (at < 0 || at + static_cast<int64_t>(size) > kWadHeaderSize) return false;
  WadHeader header{};
  if (wad_->ReadAt(0, header.data(), header.size()) != header.size()) return false;
  std::copy(bytes, bytes + size, header.begin() + at);
  return Append(HeaderEntry(header));
}

bool WadJournal::EndChange(bool changed) {
  if (!Journaling() || !step_.open) return changed;
  step_.changed = step_.changed || changed;
  if (changed && ++step_.made == 1) step_.madeObject = step_.object;
  if (groupDepth_ > 0) return changed;
  return CloseStep() && changed;
}

void WadJournal::BeginGroup() { ++groupDepth_; }

bool WadJournal::EndGroup() {
  if (groupDepth_ == 0 || --groupDepth_ > 0) return true;
  if (!Journaling() || !step_.open) return true;
  return CloseStep();
}

bool WadJournal::CloseStep() {
  bool stands = false;
  // The buffer of the BEGN entry takes the directory again: memory the
  // change has already paid for.
  if (step_.changed && wad_->Flush())
    stands = Append(DoneEntry(What(), BaseName(wadName_), FingerprintOf(*wad_, &entryBuffer_)));
  if (!stands) {
    // Nothing to keep, or nothing could be recorded: the WAD goes back to
    // the state the step found, from what the journal holds of it.
    JournalIndex index = IndexJournal(*file_);
    std::optional<Step> step;
    if (!index.steps.empty() && index.steps.back().entries.front().offset == step_.start)
      step = LoadStep(*file_, index.steps.back());
    if (step) {
      if (IsBefore(*wad_, *step, FingerprintOf(*wad_)))
        CutJournal(*file_, step_.start);
      else
        TakeBack(*file_, *step, *wad_);  // or at the next start
    }
  }
  const bool changed = step_.changed;
  file_.reset();
  step_ = {};
  return stands || !changed;
}

UndoResult WadJournal::UndoLast() {
  if (wad_ == nullptr) return {UndoResult::kNothing, ""};
  if (!enabled_) return {UndoResult::kOff, ""};
  if (!platform::DosFileExists(journalName_)) return {UndoResult::kNothing, ""};
  if (!writable_) return {UndoResult::kReadOnly, ""};
  // What another run may have left unfinished comes first.
  Recover();
  auto journal = DosFile::OpenOwn(journalName_, false);
  if (!journal) return {UndoResult::kNothing, ""};
  journal->Unbuffered();
  const JournalIndex index = IndexJournal(*journal);
  if (!index.ours || index.steps.empty()) return {UndoResult::kNothing, ""};
  const std::optional<Step> step = LoadStep(*journal, index.steps.back());
  if (!step || !SameDosName(step->wadName, BaseName(wadName_))) return {UndoResult::kNothing, ""};
  if (!step->done || step->undoing) return {UndoResult::kFailed, step->what};
  if (!IsAfter(*step, FingerprintOf(*wad_))) return {UndoResult::kChangedOutside, step->what};
  file_ = std::move(journal);
  end_ = index.validEnd;
  const bool marked = Append(UndoEntry());
  journal = std::move(file_);
  if (!marked || !TakeBack(*journal, *step, *wad_)) return {UndoResult::kFailed, step->what};
  return {UndoResult::kUndone, step->what};
}

bool WadJournal::EndHistory() {
  if (!platform::DosFileExists(journalName_)) return false;
  auto journal = DosFile::Open(journalName_, "rb");
  if (!journal || !IndexJournal(*journal).ours) return false;
  journal.reset();
  return platform::DosDelete(journalName_);
}

}  // namespace zeb::journal
