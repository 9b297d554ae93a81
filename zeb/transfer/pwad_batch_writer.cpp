#include "zeb/transfer/pwad_batch_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/lumps/wad_read_ahead.h"
#include "zeb/transfer/pwad_layout.h"

namespace zeb {

namespace {

constexpr int kRecordSize = kDirectoryRecordSize;
// Collected data go into the file once they reach this size; a lump larger
// than that goes straight from its source. Small enough to stay in the
// cache, large enough that the writes and the directory behind each piece
// cost little.
constexpr size_t kPieceSize = size_t{64} << 10;

// The 8 name bytes with those behind the first NUL cleared: two names give
// one key exactly when a comparison of 8 bytes up to the NUL holds them equal.
uint64_t NameKey(const char* name) {
  uint8_t bytes[8] = {};
  for (int i = 0; i < 8 && name[i] != '\0'; ++i) bytes[i] = static_cast<uint8_t>(name[i]);
  uint64_t key;
  std::memcpy(&key, bytes, sizeof key);
  return key;
}

// Bytes whose storage only grows: filled again and again, it is neither
// cleared nor mapped afresh each time.
struct ByteBuffer {
  std::vector<uint8_t> storage;
  size_t size = 0;

  // Room for bytes more behind size; what the storage holds stays.
  void Reserve(size_t bytes) {
    if (storage.size() < size + bytes) storage.resize(std::max(size + bytes, storage.size() * 2));
  }
  uint8_t* Extend(size_t bytes) {
    Reserve(bytes);
    size += bytes;
    return storage.data() + size - bytes;
  }
  uint8_t* data() { return storage.data(); }
};

void AppendRecords(const std::vector<WadDirEntry>& records, ByteBuffer& out) {
  uint8_t* at = out.Extend(records.size() * kRecordSize);
  for (const WadDirEntry& r : records) {
    EncodeDirectoryRecord(r.offset, r.size, r.name, at);
    at += kRecordSize;
  }
}

// Lumps that go into the PWAD at once: one lump, or a whole level (its
// marker first).
struct Group {
  std::span<const NamedLump> lumps;
  bool level = false;

  int64_t Size() const {
    int64_t size = 0;
    for (const NamedLump& lump : lumps) size += lump.source.length;
    return size;
  }
  bool Valid() const {
    if (lumps.empty()) return false;
    for (const NamedLump& lump : lumps)
      if (lump.source.length < 0) return false;
    return true;
  }
};

// The PWAD as the lumps stored one at a time would have left it.
struct PwadState {
  std::vector<WadDirEntry> records;
  int64_t directory = kWadHeaderSize;
  int64_t length = 0;
  bool stored = false;  // holds a lump of this batch

  int64_t DirectoryEnd() const { return directory + static_cast<int64_t>(records.size()) * kRecordSize; }
};

// The file itself differs from that state in two ways: the data of the
// collected lumps are still in memory (at most one piece), and the bytes
// where the current directory belongs are not kept up to date; both are
// written out when the batch settles. Nothing else in the file is ever
// written differently from the single path.
class BatchWriter {
 public:
  StoreResult Put(const std::string& pwadName, const Group& group);
  void SetReport(WriteFailureReporter report) { report_ = report; }
  void Settle(bool tell);
  void Close(bool tell);

 private:
  struct Collected {
    char name[9];
    size_t from;  // where its data begin in pending_
    int64_t size;
    size_t group;  // the lumps of the group this one opens; 0 for the others
    bool level;
  };
  // Where a lump goes and how many records follow it.
  struct Placement {
    int64_t at;
    size_t count;
  };

  bool Open(const std::string& name);
  void Forget();
  StoreResult Failed(StoreResult result);
  Placement Place(const Group& group) const;
  std::vector<WadDirEntry> KeptRecords(const Group& group) const;
  void Apply(const Group& group, int64_t at);
  void CountNames();
  bool Collectable(const Placement& place, int64_t size) const;
  StoreResult Collect(const Group& group, const Placement& place);
  bool Gather(const LumpSource& source);
  StoreResult Store(const Group& group);
  void FlushPending();
  void CutBackTo(int64_t length);
  void RestoreOriginal();
  void CloseAndDelete();

  std::unique_ptr<DosFile> file_;
  std::string name_;
  std::string path_;  // the file wherever the current folder is when it goes
  bool created_ = false;
  PwadState state_;
  std::unordered_map<uint64_t, int> nameCounts_;
  int64_t written_ = 0;           // the file's length
  bool directoryOnDisk_ = true;   // state_'s directory stands in the file
  bool dirty_ = false;            // written since opened or put back
  bool exact_ = false;            // a write failed: lump by lump from now on
  int owed_ = 0;                  // failed writes not yet told
  WriteFailureReporter report_ = nullptr;

  // As found when opened, to be put back when nothing of the batch stays.
  PwadState original_;
  uint8_t originalHeader_[kWadHeaderSize] = {};
  std::vector<uint8_t> originalRecords_;

  // Collected lumps: their data belong at pendingAt_ onwards; checkpoint_
  // and checkpointWritten_ are the state and length before the first.
  ByteBuffer pending_;
  std::vector<Collected> collected_;
  int64_t pendingAt_ = 0;
  PwadState checkpoint_;
  int64_t checkpointWritten_ = 0;
  ByteBuffer directoryBytes_;
};

bool BatchWriter::Open(const std::string& name) {
  bool created = false;
  auto file = OpenPwadForUpdate(name, created);
  if (!file) return false;
  PwadState found;
  if (!created) {
    found.length = file->Length();
    int32_t directory = 0;
    if (!ReadPwadDirectory(*file, found.length, originalHeader_, directory, originalRecords_)) {
      file->Close();
      return false;
    }
    found.directory = directory;
    found.records.resize(originalRecords_.size() / kRecordSize);
    for (size_t i = 0; i < found.records.size(); ++i)
      DecodeDirectoryRecord(originalRecords_.data() + i * kRecordSize, found.records[i]);
  }
  file_ = std::move(file);
  name_ = name;
  path_ = platform::ResolveDosName(name);
  if (path_.empty() || path_[0] != '/') path_ = platform::DosGetCurrentDirectory() + "/" + path_;
  created_ = created;
  original_ = found;
  state_ = std::move(found);
  CountNames();
  written_ = state_.length;
  directoryOnDisk_ = true;
  dirty_ = false;
  return true;
}

void BatchWriter::Forget() {
  file_.reset();
  state_ = {};
  original_ = {};
  originalRecords_.clear();
  nameCounts_.clear();
  pending_.size = 0;
  collected_.clear();
}

void BatchWriter::CountNames() {
  nameCounts_.clear();
  for (const WadDirEntry& r : state_.records) ++nameCounts_[NameKey(r.name)];
}

BatchWriter::Placement BatchWriter::Place(const Group& group) const {
  const int64_t at = DataPosition(state_.directory, state_.records.size(), state_.length);
  const char* name = group.lumps[0].name;
  if (group.level) {
    const std::vector<bool> keeps = RecordsKeptBesideLevel(state_.records, name);
    return {at, static_cast<size_t>(std::count(keeps.begin(), keeps.end(), true)) + group.lumps.size()};
  }
  size_t count = state_.records.size() + 1;
  if (!IsLevelLumpName(name)) {
    auto it = nameCounts_.find(NameKey(name));
    if (it != nameCounts_.end()) count -= static_cast<size_t>(it->second);
  }
  return {at, count};
}

// The records that stay when the group comes in.
std::vector<WadDirEntry> BatchWriter::KeptRecords(const Group& group) const {
  std::vector<WadDirEntry> kept;
  kept.reserve(state_.records.size() + group.lumps.size());
  const char* name = group.lumps[0].name;
  const std::vector<bool> keeps =
      group.level ? RecordsKeptBesideLevel(state_.records, name) : std::vector<bool>();
  for (size_t i = 0; i < state_.records.size(); ++i)
    if (group.level ? keeps[i] : KeepsRecord(state_.records[i].name, name)) kept.push_back(state_.records[i]);
  return kept;
}

void BatchWriter::Apply(const Group& group, int64_t at) {
  const char* name = group.lumps[0].name;
  if (group.level) {
    state_.records = KeptRecords(group);
  } else if (!IsLevelLumpName(name) && nameCounts_[NameKey(name)] > 0) {
    std::erase_if(state_.records, [&](const WadDirEntry& r) { return !KeepsRecord(r.name, name); });
    nameCounts_[NameKey(name)] = 0;
  }
  for (const NamedLump& lump : group.lumps) {
    WadDirEntry added;
    std::memcpy(added.name, lump.name, 8);
    added.offset = static_cast<int32_t>(at);
    added.size = static_cast<int32_t>(lump.source.length);
    state_.records.push_back(added);
    at += lump.source.length;
  }
  if (group.level)
    CountNames();
  else
    ++nameCounts_[NameKey(name)];
  state_.directory = at;
  state_.length = std::max(state_.length, state_.DirectoryEnd());
  state_.stored = true;
}

// A lump is collected when its data and the directory behind them cover the
// directory they replace, so that nothing of that one stays in the file:
// every collected lump then starts where the one before it ended.
bool BatchWriter::Collectable(const Placement& place, int64_t size) const {
  if (exact_ || size > static_cast<int64_t>(kPieceSize) || place.at != state_.directory) return false;
  if (size + static_cast<int64_t>(place.count) * kRecordSize < static_cast<int64_t>(state_.records.size()) * kRecordSize)
    return false;
  return collected_.empty() || pendingAt_ + static_cast<int64_t>(pending_.size) == place.at;
}

// Puts the lump's bytes behind the collected data.
bool BatchWriter::Gather(const LumpSource& source) {
  const size_t size = static_cast<size_t>(source.length);
  if (size == 0) return true;
  uint8_t* out = pending_.Extend(size);
  if (source.file == nullptr) {
    std::memcpy(out, source.bytes, size);
    return true;
  }
  if (source.file == OpenWad.get()) return ReadWad(source.offset, size, out) == size;
  return source.file->ReadAt(source.offset, out, size) == size;
}

StoreResult BatchWriter::Collect(const Group& group, const Placement& place) {
  if (collected_.empty()) {
    checkpoint_ = state_;
    checkpointWritten_ = written_;
    pendingAt_ = place.at;
  }
  const size_t from = pending_.size;
  std::vector<Collected> lumps;
  for (const NamedLump& lump : group.lumps) {
    Collected collected{};
    std::memcpy(collected.name, lump.name, 8);
    collected.from = pending_.size;
    collected.size = lump.source.length;
    if (!Gather(lump.source)) {
      pending_.size = from;
      return Failed(StoreResult::kReadError);
    }
    lumps.push_back(collected);
  }
  lumps[0].group = lumps.size();
  lumps[0].level = group.level;
  collected_.insert(collected_.end(), lumps.begin(), lumps.end());
  Apply(group, place.at);
  directoryOnDisk_ = false;
  if (pending_.size >= kPieceSize) FlushPending();
  return StoreResult::kDone;
}

// One group written as the single path writes it, but for the header: its
// data, its directory behind them and whatever of the directory before it
// the single path leaves standing. A failure puts the file back.
StoreResult BatchWriter::Store(const Group& group) {
  const Placement place = Place(group);
  const int64_t newDirectory = place.at + group.Size();
  if (!FitsWadOffsets(newDirectory, place.count)) return StoreResult::kWriteError;

  ByteBuffer before;
  AppendRecords(state_.records, before);
  const int64_t newEnd = newDirectory + static_cast<int64_t>(place.count) * kRecordSize;
  int64_t keptFrom = 0;  // of the directory before, from here on
  if (place.at == state_.directory) keptFrom = std::min<int64_t>(newEnd - state_.directory, before.size);
  std::vector<WadDirEntry> records = KeptRecords(group);
  AppendLumpRecords(group.lumps, place.at, records);  // their lengths were checked by Put

  dirty_ = true;
  directoryOnDisk_ = false;
  const size_t kept = before.size - static_cast<size_t>(keptFrom);
  bool written = kept == 0 || (file_->Seek(state_.directory + keptFrom) &&
                               file_->Write(before.data() + keptFrom, kept) == kept);
  StoreResult result = written ? StoreResult::kDone : StoreResult::kWriteError;
  int64_t at = place.at;
  for (const NamedLump& lump : group.lumps) {
    if (result != StoreResult::kDone) break;
    result = CopyLump(lump.source, *file_, at);
    at += lump.source.length;
  }
  if (result == StoreResult::kDone &&
      !(WriteWadDirectory(*file_, newDirectory, records.data(), records.size()) && file_->Flush()))
    result = StoreResult::kWriteError;
  if (result != StoreResult::kDone) {
    CutBackTo(written_);
    return result;
  }
  written_ = std::max({written_, newEnd, state_.DirectoryEnd()});
  Apply(group, place.at);
  directoryOnDisk_ = true;
  return StoreResult::kDone;
}

// The collected data and the directory behind them. Written, they end
// where the single path would have taken the file by now, so that a limit
// on its size or the space on the disk fails them as it would fail one of
// the lumps. Then the file goes back to where the first of them began and
// they are stored again one by one, each failing or not as it would alone.
void BatchWriter::FlushPending() {
  if (collected_.empty()) return;
  directoryBytes_.size = 0;
  AppendRecords(state_.records, directoryBytes_);
  dirty_ = true;
  const bool written = file_->Seek(pendingAt_) && file_->Write(pending_.data(), pending_.size) == pending_.size &&
                       file_->Write(directoryBytes_.data(), directoryBytes_.size) == directoryBytes_.size &&
                       file_->Flush();
  if (written) {
    written_ = std::max(written_, state_.DirectoryEnd());
    directoryOnDisk_ = true;
    pending_.size = 0;
    collected_.clear();
    return;
  }
  state_ = std::move(checkpoint_);
  CountNames();
  written_ = checkpointWritten_;
  CutBackTo(checkpointWritten_);
  directoryOnDisk_ = false;
  exact_ = true;
  ByteBuffer bytes = std::move(pending_);
  const std::vector<Collected> lumps = std::move(collected_);
  pending_ = {};
  collected_.clear();
  std::vector<NamedLump> group;
  for (size_t i = 0; i < lumps.size(); i += lumps[i].group) {
    group.clear();
    for (size_t k = i; k < i + lumps[i].group; ++k)
      group.emplace_back(lumps[k].name,
                         LumpSource::Memory(bytes.data() + lumps[k].from, static_cast<size_t>(lumps[k].size)));
    if (!file_ && !Open(name_)) {
      ++owed_;
      continue;
    }
    if (Store({group, lumps[i].level}) == StoreResult::kDone) continue;
    ++owed_;
    if (created_ && !state_.stored) CloseAndDelete();
  }
}

// After a failed write: the file is cut back to length, behind which the
// single path has written nothing. Where the cut fails, the bytes left
// behind count as written, so that a later cut or restore takes them too.
void BatchWriter::CutBackTo(int64_t length) {
  file_->Flush();
  const bool cut = file_->Truncate(length);
  file_->Flush();
  if (!cut) written_ = std::max(written_, file_->Length());
}

void BatchWriter::CloseAndDelete() {
  file_->Close();
  Forget();
  platform::DosDelete(path_);
}

// The file as it was found: nothing of the batch stays in it.
void BatchWriter::RestoreOriginal() {
  if (created_) {
    CloseAndDelete();
    return;
  }
  if (dirty_) {
    file_->Flush();
    bool restored = file_->Seek(0) && file_->Write(originalHeader_, kWadHeaderSize) == kWadHeaderSize;
    if (!originalRecords_.empty())
      restored = file_->Seek(original_.directory) &&
                 file_->Write(originalRecords_.data(), originalRecords_.size()) == originalRecords_.size() &&
                 restored;
    restored = file_->Truncate(original_.length) && restored;
    restored = file_->Flush() && restored;
    // The file is neither as found nor as the batch left it: the user is
    // told, as of any write that failed.
    if (!restored) ++owed_;
  }
  state_ = original_;
  CountNames();
  written_ = original_.length;
  directoryOnDisk_ = true;
  dirty_ = false;
}

StoreResult BatchWriter::Failed(StoreResult result) {
  if (file_ && created_ && !state_.stored && collected_.empty()) CloseAndDelete();
  Settle(true);
  return result;
}

StoreResult BatchWriter::Put(const std::string& pwadName, const Group& group) {
  if (file_ && pwadName != name_) Close(true);
  if (!file_ && !Open(pwadName)) return Failed(StoreResult::kWriteError);
  // A lump read from the PWAD itself sees the file as the single path has
  // it at that moment.
  for (const NamedLump& lump : group.lumps) {
    const LumpSource& source = lump.source;
    if (source.file == nullptr || source.file == OpenWad.get() || !source.file->SameFileAs(*file_)) continue;
    Close(true);
    if (group.level) return PutOneLevelIntoPwad(pwadName, {group.lumps.begin(), group.lumps.end()});
    return PutOneLumpIntoPwad(pwadName, lump.name, source);
  }
  if (!group.Valid()) return Failed(StoreResult::kWriteError);
  const Placement place = Place(group);
  const int64_t size = group.Size();
  if (Collectable(place, size) && FitsWadOffsets(place.at + size, place.count)) return Collect(group, place);
  // Anything else is decided on the file as it stands.
  FlushPending();
  if (!file_ && !Open(pwadName)) return Failed(StoreResult::kWriteError);
  const StoreResult result = Store(group);
  return result == StoreResult::kDone ? result : Failed(result);
}

void BatchWriter::Settle(bool tell) {
  if (file_) FlushPending();
  if (file_ && state_.stored) {
    uint8_t header[kWadHeaderSize];
    EncodePwadHeader(state_.records.size(), state_.directory, header);
    const bool written =
        (directoryOnDisk_ || WriteWadDirectory(*file_, state_.directory, state_.records.data(), state_.records.size())) &&
        file_->Seek(0) && file_->Write(header, sizeof header) == sizeof header && file_->Flush();
    if (written) {
      written_ = std::max(written_, state_.DirectoryEnd());
      directoryOnDisk_ = true;
    } else {
      ++owed_;
      RestoreOriginal();
    }
  } else if (file_ && (dirty_ || created_)) {
    RestoreOriginal();
  }
  if (owed_ > 0 && tell && report_ != nullptr) report_(owed_);
  owed_ = 0;
}

void BatchWriter::Close(bool tell) {
  Settle(tell);
  if (file_) file_->Close();
  Forget();
  exact_ = false;
  pending_ = {};
  directoryBytes_ = {};
}

int depth = 0;

BatchWriter& Writer() {
  static BatchWriter writer;
  return writer;
}

}  // namespace

PwadBatch::PwadBatch(WriteFailureReporter report) : outermost_(depth++ == 0) {
  if (outermost_) Writer().SetReport(report);
}

PwadBatch::~PwadBatch() {
  try {
    if (outermost_ && !ended_) Writer().Close(false);
  } catch (...) {
    // The program is ending already; the PWAD stays as far as it got.
  }
  --depth;
}

void PwadBatch::End() {
  if (outermost_ && !ended_) Writer().Close(true);
  ended_ = true;
}

bool PwadBatchRunning() { return depth > 0; }

StoreResult PutLumpIntoBatch(const std::string& pwadName, const char* lumpName, const LumpSource& source) {
  const NamedLump lump(lumpName, source);
  return Writer().Put(pwadName, {std::span<const NamedLump>(&lump, 1), false});
}

StoreResult PutLevelIntoBatch(const std::string& pwadName, const std::vector<NamedLump>& level) {
  return Writer().Put(pwadName, {level, true});
}

void SettlePwadBatch() {
  if (depth > 0) Writer().Settle(true);
}

}  // namespace zeb
