#include "zeb/transfer/lump_appender.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

#include "zeb/browser/classify.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/platform/little_endian.h"
#include "zeb/transfer/pwad_batch_writer.h"
#include "zeb/transfer/pwad_layout.h"
#include "zeb/transfer/wad_read_ahead.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kRecordSize = kDirectoryRecordSize;
constexpr int kHeaderSize = 12;
constexpr int16_t kErrorReading = 2;
constexpr int16_t kErrorWriting = 3;

}  // namespace

StoreResult CopyLump(const LumpSource& source, DosFile& file, int64_t at) {
  if (!file.Seek(at)) return StoreResult::kWriteError;
  if (source.bytes != nullptr || source.length == 0) {
    size_t n = static_cast<size_t>(source.length);
    return file.Write(source.bytes, n) == n ? StoreResult::kDone : StoreResult::kWriteError;
  }
  std::vector<uint8_t> own;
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
  explicit FileRestore(DosFile& file) : FileRestore(file, file.Length()) {}
  FileRestore(DosFile& file, int64_t length) : file_(file), length_(length) {}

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

void RedrawAndShow(int16_t message) {
  // What a batch still owes the user comes first.
  SettlePwadBatch();
  DrawDirectoryScreen();
  DrawDirectoryList();
  ShowMessage(message);
}

StoreResult WriteIntoPwad(DosFile& pwad, bool created, const char* lumpName, const LumpSource& source) {
  const int64_t length = pwad.Length();
  int32_t directory = kHeaderSize;
  uint8_t oldHeader[kHeaderSize];
  std::vector<uint8_t> records;
  if (!created && !ReadPwadDirectory(pwad, length, oldHeader, directory, records)) return StoreResult::kWriteError;
  const int32_t count = static_cast<int32_t>(records.size() / kRecordSize);

  if (SecondDirectory.size() < static_cast<size_t>(count)) SecondDirectory.resize(count);
  for (int32_t i = 0; i < count; ++i) DecodeDirectoryRecord(records.data() + i * kRecordSize, SecondDirectory[i]);

  const int64_t at = created ? kHeaderSize : DataPosition(directory, static_cast<size_t>(count), length);

  std::vector<WadDirEntry> kept;
  kept.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; ++i)
    if (KeepsRecord(SecondDirectory[i].name, lumpName)) kept.push_back(SecondDirectory[i]);
  WadDirEntry added;
  std::memcpy(added.name, lumpName, 8);
  added.offset = static_cast<int32_t>(at);
  added.size = static_cast<int32_t>(source.length);
  kept.push_back(added);

  const int64_t newDirectory = at + source.length;
  if (source.length < 0 || !FitsWadOffsets(newDirectory, kept.size())) return StoreResult::kWriteError;

  FileRestore restore(pwad, length);
  if (!created) {
    restore.Keep(0, oldHeader, kHeaderSize);
    restore.Keep(directory, records.data(), records.size());
  }

  uint8_t header[kHeaderSize];
  EncodePwadHeader(kept.size(), newDirectory, header);
  StoreResult result = CopyLump(source, pwad, at);
  if (result == StoreResult::kDone &&
      !(WriteWadDirectory(pwad, newDirectory, kept.data(), kept.size()) && pwad.Seek(0) &&
        pwad.Write(header, sizeof header) == sizeof header && pwad.Flush()))
    result = StoreResult::kWriteError;
  if (result != StoreResult::kDone) restore.PutBack();
  return result;
}

}  // namespace

bool IsLevelLumpName(const char* name) {
  for (const char* level : LevelLumpNames)
    if (std::strncmp(name, level, 8) == 0) return true;
  return false;
}

bool WriteWadDirectory(DosFile& file, int64_t at, const WadDirEntry* entries, size_t count) {
  std::vector<uint8_t> records(count * kRecordSize);
  for (size_t i = 0; i < count; ++i)
    EncodeDirectoryRecord(entries[i].offset, entries[i].size, entries[i].name, records.data() + i * kRecordSize);
  return file.Seek(at) && (count == 0 || file.Write(records.data(), records.size()) == records.size());
}

StoreResult PutLumpIntoPwad(const std::string& pwadName, const char* lumpName, const LumpSource& source) {
  if (PwadBatchRunning()) return PutLumpIntoBatch(pwadName, lumpName, source);
  return PutOneLumpIntoPwad(pwadName, lumpName, source);
}

StoreResult PutOneLumpIntoPwad(const std::string& pwadName, const char* lumpName, const LumpSource& source) {
  bool created = false;
  auto pwad = OpenPwadForUpdate(pwadName, created);
  if (!pwad) return StoreResult::kWriteError;
  StoreResult result = WriteIntoPwad(*pwad, created, lumpName, source);
  if (!pwad->Close() && result == StoreResult::kDone) result = StoreResult::kWriteError;
  if (created && result != StoreResult::kDone) platform::DosDelete(pwadName);
  return result;
}

void WriteResourceToPwad() {
  auto input = DosFile::Open(FirstFieldText, "rb+");
  if (!input) {
    RedrawAndShow(kErrorReading);
    return;
  }
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  StoreResult result = PutLumpIntoPwad(SecondFieldText, entry.name, LumpSource::FromFile(*input, 0, input->Length()));
  input->Close();
  if (result != StoreResult::kDone) RedrawAndShow(result == StoreResult::kReadError ? kErrorReading : kErrorWriting);
}

void WriteResourceToIwad() {
  auto input = DosFile::Open(FirstFieldText, "rb");
  if (!input) {
    RedrawAndShow(kErrorReading);
    return;
  }
  WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  auto& journal = OpenWadJournal();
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
  StoreResult result = StoreResult::kDone;
  int64_t newDirectory = DirectoryOffset;
  // Data written in place must not land on the header or the directory, as
  // it would for a record that points there.
  const int64_t directoryEnd = DirectoryOffset + static_cast<int64_t>(EntryCount) * kRecordSize;
  const bool overlaps = entry.offset < kHeaderSize ||
                        (entry.offset < directoryEnd && entry.offset + newSize > DirectoryOffset);
  if (newSize > entry.size || overlaps) {
    // Data and directory go behind everything the file holds and the header
    // is switched last: until then the old directory stays in force.
    const int64_t at = restore.length();
    newDirectory = at + newSize;
    if (newDirectory + static_cast<int64_t>(EntryCount) * kRecordSize > INT32_MAX) result = StoreResult::kWriteError;
    updated.offset = static_cast<int32_t>(at);
    updated.size = static_cast<int32_t>(newSize);
    uint8_t offsetField[4];
    platform::StoreLe32(offsetField, static_cast<uint32_t>(newDirectory));
    if (result == StoreResult::kDone) result = CopyLump(LumpSource::FromFile(*input, 0, newSize), *OpenWad, at);
    if (result == StoreResult::kDone) {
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
  if (result == StoreResult::kDone) {
    entry = updated;
    DirectoryOffset = static_cast<int32_t>(newDirectory);
  } else {
    RedrawAndShow(result == StoreResult::kReadError ? kErrorReading : kErrorWriting);
  }
  CurrentEntry = CurrentIndex();
}

}  // namespace zeb
