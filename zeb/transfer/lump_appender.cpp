/*
 * Writes lump data into WAD files: either a patch WAD chosen by name, or the WAD open in the
 * browser. Both paths lay new data and a new directory where no byte the old directory needs is
 * lost, and they write the header last. Each keeps a FileRestore of every byte it overwrites, so a
 * failure can put the file back. PWAD writes go through PutIntoPwad and WriteIntoPwad, and a
 * running batch is diverted to the batch writer. Open-WAD writes go through the undo journal,
 * which must accept a change before any byte moves and confirm it at the end; only then is the
 * directory in memory updated.
 */
#include "zeb/transfer/lump_appender.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/lumps/wad_read_ahead.h"
#include "zeb/platform/little_endian.h"
#include "zeb/transfer/pwad_batch_writer.h"
#include "zeb/transfer/pwad_layout.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kRecordSize = kDirectoryRecordSize;
// The WAD header holds four magic bytes, then the entry count and the directory offset as 32-bit
// little-endian values at offsets 4 and 8, as the writes below rely on.
constexpr int kHeaderSize = 12;

}  // namespace

// Memory sources go in one write. File sources are read from their offset and written in pieces no
// larger than the buffer, so a 10000-byte lump through a 4096-byte buffer goes as 4096, 4096 and
// 1808 bytes. A short read gives kReadError and a short write kWriteError, and the bytes already
// written stay for the caller to put back.
StoreResult CopyLump(const LumpSource& source, DosFile& file, int64_t at) {
  if (!file.Seek(at)) return StoreResult::kWriteError;
  // A zero length takes this path even without bytes, so an empty file source is never sought or
  // read.
  if (source.bytes != nullptr || source.length == 0) {
    size_t n = static_cast<size_t>(source.length);
    return file.Write(source.bytes, n) == n ? StoreResult::kDone : StoreResult::kWriteError;
  }
  std::vector<uint8_t> own;
  // The shared CopyBuffer is used once it has been allocated; otherwise a buffer of
  // kCopyBufferSize lives only for this call.
  if (CopyBuffer.empty()) own.resize(kCopyBufferSize);
  std::span<uint8_t> buffer = CopyBuffer.empty() ? std::span<uint8_t>(own) : std::span<uint8_t>(CopyBuffer);
  if (!source.file->Seek(source.offset)) return StoreResult::kReadError;
  int64_t left = source.length;
  while (left > 0) {
    size_t piece = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    if (source.file->Read(buffer.data(), piece) != piece) return StoreResult::kReadError;
    if (file.Write(buffer.data(), piece) != piece) return StoreResult::kWriteError;
    left -= static_cast<int64_t>(piece);
  }
  return StoreResult::kDone;
}

namespace {

// Bytes of a file kept before they are overwritten, to be put back when the
// change cannot be finished.
class FileRestore {
 public:
  // The length taken here is what PutBack truncates to, so anything appended afterwards is dropped
  // on restore.
  explicit FileRestore(DosFile& file) : FileRestore(file, file.Length()) {}
  FileRestore(DosFile& file, int64_t length) : file_(file), length_(length) {}

  // Only bytes inside the recorded length are read, as bytes behind it vanish with the truncation:
  // keeping 100 bytes at 950 of a 1000-byte file reads 50. It returns false only when the read
  // fails, and the caller must then not write.
  bool Keep(int64_t offset, int64_t size) {
    size = std::min(size, length_ - offset);
    if (size <= 0) return true;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file_.Seek(offset) || file_.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    kept_.push_back({offset, std::move(bytes)});
    return true;
  }

  // The same for bytes already read from there.
  void Keep(int64_t offset, const uint8_t* bytes, size_t size) {
    if (size > 0) kept_.push_back({offset, std::vector<uint8_t>(bytes, bytes + size)});
  }

  // Pieces are written newest first, so where two overlap, the one kept earliest (the file's first
  // state) lands last and wins. Seek and write failures here are not reported.
  void PutBack() {
    file_.Flush();  // what a failed write left in the stream goes first
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
      if (file_.Seek(it->offset)) file_.Write(it->bytes.data(), it->bytes.size());
    file_.Truncate(length_);
    file_.Flush();
  }

  int64_t length() const { return length_; }

 private:
  struct Piece {
    int64_t offset;
    std::vector<uint8_t> bytes;
  };
  DosFile& file_;
  int64_t length_;
  std::vector<Piece> kept_;
};

// This file calls it only after a failure or a refusal; success leaves the screen to the caller.
void RedrawAndShow(int16_t message) {
  // What a batch still owes the user comes first.
  SettlePwadBatch();
  DrawDirectoryScreen();
  DrawDirectoryList();
  ShowMessage(message);
}

// The lumps go into the PWAD together, their data one behind the other.
// Without level, lumps holds one lump, and a record of its name goes (unless
// a level lump's); with level, an old level of the marker's name goes.
StoreResult WriteIntoPwad(DosFile& pwad, bool created, std::span<const NamedLump> lumps, bool level) {
  // A new file has no directory to read: the data start right behind the header and no old record
  // survives.
  const int64_t length = pwad.Length();
  int32_t directory = kHeaderSize;
  uint8_t oldHeader[kHeaderSize];
  std::vector<uint8_t> records;
  if (!created && !ReadPwadDirectory(pwad, length, oldHeader, directory, records)) return StoreResult::kWriteError;
  const int32_t count = static_cast<int32_t>(records.size() / kRecordSize);

  // SecondDirectory only grows, so entries past count may be stale, and only the first count are
  // used.
  if (SecondDirectory.size() < static_cast<size_t>(count)) SecondDirectory.resize(count);
  for (int32_t i = 0; i < count; ++i) DecodeDirectoryRecord(records.data() + i * kRecordSize, SecondDirectory[i]);

  // New data begin where the old directory stood, so its bytes may be overwritten; this is why
  // they are kept for restore below.
  const int64_t at = created ? kHeaderSize : DataPosition(directory, static_cast<size_t>(count), length);

  std::vector<WadDirEntry> kept;
  kept.reserve(static_cast<size_t>(count) + lumps.size());
  if (level) {
    const std::vector<WadDirEntry> old(SecondDirectory.begin(), SecondDirectory.begin() + count);
    // For a level, the old records are judged together against the marker's name, as the level's
    // lumps are found by their place behind its marker.
    const std::vector<bool> keeps = RecordsKeptBesideLevel(old, lumps[0].name);
    for (int32_t i = 0; i < count; ++i)
      if (keeps[static_cast<size_t>(i)]) kept.push_back(SecondDirectory[i]);
  } else {
    // A single lump: each old record is kept or dropped by its own name against the new lump's
    // name.
    for (int32_t i = 0; i < count; ++i)
      if (KeepsRecord(SecondDirectory[i].name, lumps[0].name)) kept.push_back(SecondDirectory[i]);
  }
  // New records go last, so the last lumps.size() entries of kept belong to the new lumps, which
  // the copy loop relies on. Example: data at 5000 with lumps of 300 and 20 bytes give offsets
  // 5000 and 5300, and the directory goes to 5320.
  const int64_t newDirectory = AppendLumpRecords(lumps, at, kept);
  // A negative source length or an offset past the format's range refuses before any byte is
  // written.
  if (newDirectory < 0 || !FitsWadOffsets(newDirectory, kept.size())) return StoreResult::kWriteError;

  // The restore truncates to the old length; the old header and directory are kept from the bytes
  // already read, as the new data may cover them.
  FileRestore restore(pwad, length);
  if (!created) {
    restore.Keep(0, oldHeader, kHeaderSize);
    restore.Keep(directory, records.data(), records.size());
  }

  uint8_t header[kHeaderSize];
  EncodePwadHeader(kept.size(), newDirectory, header);
  StoreResult result = StoreResult::kDone;
  // Data go first, then the directory, and the header last, so a failure before the header leaves
  // the old header still pointing at the old directory.
  for (size_t i = 0; i < lumps.size() && result == StoreResult::kDone; ++i)
    result = CopyLump(lumps[i].source, pwad, kept[kept.size() - lumps.size() + i].offset);
  if (result == StoreResult::kDone &&
      !(WriteWadDirectory(pwad, newDirectory, kept.data(), kept.size()) && pwad.Seek(0) &&
        pwad.Write(header, sizeof header) == sizeof header && pwad.Flush()))
    result = StoreResult::kWriteError;
  if (result != StoreResult::kDone) restore.PutBack();
  return result;
}

// A failed close fails the store even when the writes succeeded, and a file this call created is
// deleted rather than left half written.
StoreResult PutIntoPwad(const std::string& pwadName, std::span<const NamedLump> lumps, bool level) {
  bool created = false;
  auto pwad = OpenPwadForUpdate(pwadName, created);
  if (!pwad) return StoreResult::kWriteError;
  StoreResult result = WriteIntoPwad(*pwad, created, lumps, level);
  if (!pwad->Close() && result == StoreResult::kDone) result = StoreResult::kWriteError;
  if (created && result != StoreResult::kDone) platform::DosDelete(pwadName);
  return result;
}

}  // namespace

// At most 8 bytes are compared, so a name that fills all 8 needs no terminator.
bool IsLevelLumpName(const char* name) {
  for (const char* level : LevelLumpNames)
    if (std::strncmp(name, level, 8) == 0) return true;
  return false;
}

// All records are encoded into one buffer for a single write; with no entries only the seek is
// done, and that alone decides the result.
bool WriteWadDirectory(DosFile& file, int64_t at, const WadDirEntry* entries, size_t count) {
  std::vector<uint8_t> records(count * kRecordSize);
  for (size_t i = 0; i < count; ++i)
    EncodeDirectoryRecord(entries[i].offset, entries[i].size, entries[i].name, records.data() + i * kRecordSize);
  return file.Seek(at) && (count == 0 || file.Write(records.data(), records.size()) == records.size());
}

// While a batch runs, the lump goes to the batch writer instead of being written now.
StoreResult PutLumpIntoPwad(const std::string& pwadName, const char* lumpName, const LumpSource& source) {
  if (PwadBatchRunning()) return PutLumpIntoBatch(pwadName, lumpName, source);
  return PutOneLumpIntoPwad(pwadName, lumpName, source);
}

StoreResult PutOneLumpIntoPwad(const std::string& pwadName, const char* lumpName, const LumpSource& source) {
  const NamedLump lump(lumpName, source);
  return PutIntoPwad(pwadName, std::span<const NamedLump>(&lump, 1), false);
}

// Example: at 1000, lumps of 200 and 50 bytes give offsets 1000 and 1200, and the return is 1250.
// Offsets are narrowed to 32 bits here, so callers check FitsWadOffsets before writing. A negative
// length returns -1 at once, after the records of the lumps before it were added.
int64_t AppendLumpRecords(std::span<const NamedLump> lumps, int64_t at, std::vector<WadDirEntry>& records) {
  for (const NamedLump& lump : lumps) {
    if (lump.source.length < 0) return -1;
    WadDirEntry record;
    std::memcpy(record.name, lump.name, 8);
    record.offset = static_cast<int32_t>(at);
    record.size = static_cast<int32_t>(lump.source.length);
    records.push_back(record);
    at += lump.source.length;
  }
  return at;
}

// Exactly 8 bytes are copied, so lumpName must have 8 readable bytes; name[8] stays zero as the
// terminator.
NamedLump::NamedLump(const char* lumpName, const LumpSource& from) : source(from) {
  std::memcpy(name, lumpName, 8);
}

StoreResult PutLevelIntoPwad(const std::string& pwadName, const std::vector<NamedLump>& level) {
  // The first lump is taken as the level's marker, so an empty level is refused.
  if (level.empty()) return StoreResult::kWriteError;
  if (PwadBatchRunning()) return PutLevelIntoBatch(pwadName, level);
  return PutOneLevelIntoPwad(pwadName, level);
}

StoreResult PutOneLevelIntoPwad(const std::string& pwadName, const std::vector<NamedLump>& level) {
  if (level.empty()) return StoreResult::kWriteError;
  return PutIntoPwad(pwadName, level, true);
}

void WriteResourceToPwad() {
  auto input = DosFile::Open(FirstFieldText, "rb+");
  if (!input) {
    RedrawAndShow(message::kErrorReading);
    return;
  }
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  // The whole input file becomes the lump, under the name of the entry under the cursor; nothing
  // is shown on success.
  StoreResult result = PutLumpIntoPwad(SecondFieldText, entry.name, LumpSource::FromFile(*input, 0, input->Length()));
  input->Close();
  if (result != StoreResult::kDone) RedrawAndShow(result == StoreResult::kReadError ? message::kErrorReading : message::kErrorWriting);
}

namespace {

// The directory in memory after a change of the entries first .. end - 1 to
// the given ones, the rest kept with their marks; PNAMES' entries follow
// their resources.
void TakeDirectory(int first, int end, const std::vector<WadDirEntry>& directory, int64_t offset) {
  // delta is how far the entries behind the replaced range move. Example: 100 old entries, with
  // entries 10 to 20 giving way to 8 lumps, leave 97 entries, so delta is -3.
  const int delta = static_cast<int>(directory.size()) - EntryCount;
  if (ResourceDirectory.size() < directory.size()) ResourceDirectory.resize(directory.size());
  std::copy(directory.begin(), directory.end(), ResourceDirectory.begin());
  EntryCount = static_cast<int32_t>(directory.size());
  DirectoryOffset = static_cast<int32_t>(offset);
  // Marks are counted again from the new directory, since the removed entries may have been
  // marked.
  MarkedCount = 0;
  for (const WadDirEntry& entry : directory) MarkedCount += entry.mark == 1;
  // A PNAMES entry whose resource lies behind the range moves by delta (25 becomes 22 in the
  // example above). One inside the range loses its resource, and one before the range stays.
  for (uint16_t p = 0; p < PNameCount; ++p) {
    int& resource = PNamesTable[p].resource;
    if (resource >= end)
      resource += delta;
    else if (resource >= first)
      resource = kNoResource;
  }
}

}  // namespace

StoreResult ReplaceEntriesOfOpenWad(int first, int end, const std::vector<NamedLump>& lumps) {
  // The range must lie within the entries; an empty range (end equal to first) inserts the lumps
  // without removing any.
  if (!OpenWad || first < 0 || end < first || end > EntryCount) return StoreResult::kWriteError;
  FileRestore restore(*OpenWad);
  // New data start at the file's end, so no byte the old directory references is overwritten.
  const int64_t at = restore.length();
  // The new directory is the entries before the range, then the new records, then the entries from
  // end on.
  std::vector<WadDirEntry> directory(ResourceDirectory.begin(), ResourceDirectory.begin() + first);
  const int64_t newDirectory = AppendLumpRecords(lumps, at, directory);
  if (newDirectory < 0) return StoreResult::kWriteError;
  // A map's marker keeps its mark, so that a batch goes on as it began.
  if (!lumps.empty() && first < end)
    directory[static_cast<size_t>(first)].mark = ResourceDirectory[static_cast<size_t>(first)].mark;
  directory.insert(directory.end(), ResourceDirectory.begin() + end, ResourceDirectory.begin() + EntryCount);
  if (!FitsWadOffsets(newDirectory, directory.size())) return StoreResult::kWriteError;
  // Everything goes behind the end but the header: the journal needs only
  // the state before and the new header to take it back.
  auto& journal = OpenWadJournal();
  // The journal must accept the change before anything is written; otherwise kRefused returns with
  // the file untouched.
  if (!journal.BeginChange("import into", ResourceDirectory[static_cast<size_t>(first)].name))
    return StoreResult::kRefused;

  // The new records start at index first, so the data of lump i go to the offset recorded at first
  // + i.
  StoreResult result = StoreResult::kDone;
  for (size_t i = 0; i < lumps.size() && result == StoreResult::kDone; ++i)
    result = CopyLump(lumps[i].source, *OpenWad, directory[static_cast<size_t>(first) + i].offset);
  // The count and the directory offset form header bytes 4 to 11, which are kept, noted in the
  // journal and written as one piece after the directory is flushed.
  uint8_t header[8];
  platform::StoreLe32(header, static_cast<uint32_t>(directory.size()));
  platform::StoreLe32(header + 4, static_cast<uint32_t>(newDirectory));
  // The header is switched last: until then the old directory is in force.
  if (result == StoreResult::kDone &&
      !(WriteWadDirectory(*OpenWad, newDirectory, directory.data(), directory.size()) && OpenWad->Flush() &&
        restore.Keep(4, sizeof header) && journal.NoteHeader(4, header, sizeof header) && OpenWad->Seek(4) &&
        OpenWad->Write(header, sizeof header) == sizeof header && OpenWad->Flush()))
    result = StoreResult::kWriteError;
  // Cached reads of the file are discarded whatever the result, as bytes behind the old end or in
  // the header may have changed.
  ForgetWadReadAhead();
  if (result != StoreResult::kDone) restore.PutBack();
  // The journal may still fail to take the new state: the file is then put
  // back as it was.
  if (!journal.EndChange(result == StoreResult::kDone) && result == StoreResult::kDone)
    result = StoreResult::kWriteError;
  if (result != StoreResult::kDone) return result;
  // Memory takes the new directory only after both the file and the journal succeeded.
  TakeDirectory(first, end, directory, newDirectory);
  return result;
}

void WriteResourceToIwad() {
  auto input = DosFile::Open(FirstFieldText, "rb");
  if (!input) {
    RedrawAndShow(message::kErrorReading);
    return;
  }
  WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  auto& journal = OpenWadJournal();
  // The journal is opened before anything is read or written; a refusal shows the journal's own
  // lines and changes nothing.
  if (!journal.BeginChange("import into", entry.name)) {
    input->Close();
    SettlePwadBatch();
    DrawDirectoryScreen();
    DrawDirectoryList();
    ShowMessageLines(JournalRefusalLines(journal));
    CurrentEntry = CurrentIndex();
    return;
  }
  WadDirEntry updated = entry;
  const int64_t newSize = input->Length();
  FileRestore restore(*OpenWad);
  // A length that cannot be read cancels the journal change before any write.
  if (newSize < 0 || restore.length() < 0) {
    input->Close();
    journal.EndChange(false);
    RedrawAndShow(newSize < 0 ? message::kErrorReading : message::kErrorWriting);
    CurrentEntry = CurrentIndex();
    return;
  }
  StoreResult result = StoreResult::kDone;
  int64_t newDirectory = DirectoryOffset;
  // Data written in place must not land on the header or the directory, as
  // it would for a record that points there.
  const int64_t directoryEnd = DirectoryOffset + static_cast<int64_t>(EntryCount) * kRecordSize;
  // Example: with the directory from 5000 to 6600, an entry at 4900 given 200 bytes would reach
  // 5100 and cover the directory's start, so it goes to the end instead.
  const bool overlaps = entry.offset < kHeaderSize ||
                        (entry.offset < directoryEnd && entry.offset + newSize > DirectoryOffset);
  if (newSize > entry.size || overlaps) {
    // Data and directory go behind everything the file holds and the header
    // is switched last: until then the old directory stays in force.
    const int64_t at = restore.length();
    newDirectory = at + newSize;
    // The whole new directory must end within a signed 32-bit offset; past that nothing is
    // written.
    if (newDirectory + static_cast<int64_t>(EntryCount) * kRecordSize > INT32_MAX) result = StoreResult::kWriteError;
    updated.offset = static_cast<int32_t>(at);
    updated.size = static_cast<int32_t>(newSize);
    uint8_t offsetField[4];
    // Only the directory offset at header bytes 8 to 11 changes, since the entry count stays the
    // same.
    platform::StoreLe32(offsetField, static_cast<uint32_t>(newDirectory));
    if (result == StoreResult::kDone) result = CopyLump(LumpSource::FromFile(*input, 0, newSize), *OpenWad, at);
    if (result == StoreResult::kDone) {
      // The new record is swapped into ResourceDirectory only while the full directory is written,
      // then swapped back, so memory holds the old record until the journal confirms.
      std::swap(entry, updated);
      bool written = WriteWadDirectory(*OpenWad, newDirectory, ResourceDirectory.data(), EntryCount) &&
                     OpenWad->Flush() && restore.Keep(8, 4) && journal.NoteHeader(8, offsetField, 4) &&
                     OpenWad->Seek(8) && OpenWad->Write(offsetField, 4) == 4 && OpenWad->Flush();
      std::swap(entry, updated);
      if (!written) result = StoreResult::kWriteError;
    }
  } else {
    // In place, and the record with the new size at once.
    updated.size = static_cast<int32_t>(newSize);
    // In place, the data and this one record are overwritten where they lie, so their old bytes
    // are kept both for restore here and for the journal's undo.
    const int64_t record = DirectoryOffset + static_cast<int64_t>(CurrentEntry) * kRecordSize;
    if (!restore.Keep(entry.offset, newSize) || !restore.Keep(record, kRecordSize) ||
        !journal.KeepBefore(entry.offset, newSize) || !journal.KeepBefore(record, kRecordSize))
      result = StoreResult::kWriteError;
    if (result == StoreResult::kDone) result = CopyLump(LumpSource::FromFile(*input, 0, newSize), *OpenWad, entry.offset);
    if (result == StoreResult::kDone &&
        !(WriteWadDirectory(*OpenWad, record, &updated, 1) && OpenWad->Flush()))
      result = StoreResult::kWriteError;
  }
  input->Close();
  ForgetWadReadAhead();
  if (result != StoreResult::kDone) restore.PutBack();
  // The journal may still fail to take the new state: the file is then put
  // back as it was.
  if (!journal.EndChange(result == StoreResult::kDone) && result == StoreResult::kDone)
    result = StoreResult::kWriteError;
  // On success the new record and directory offset enter memory; on the in-place path the offset
  // is unchanged.
  if (result == StoreResult::kDone) {
    entry = updated;
    DirectoryOffset = static_cast<int32_t>(newDirectory);
  } else {
    RedrawAndShow(result == StoreResult::kReadError ? message::kErrorReading : message::kErrorWriting);
  }
  // The cursor is recomputed on every path that got past the opening of the input.
  CurrentEntry = CurrentIndex();
}

}  // namespace zeb
