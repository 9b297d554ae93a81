#include "zeb/batch/batch_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "zeb/platform/machine.h"

namespace zeb::batch {

const char kTempName[] = "ZEB.TMP";
std::string DoneMessage;

namespace {

// Large enough that a system call moves a good deal of data, small enough
// that a jump to a far resource does not read much in vain.
constexpr size_t kWindowBytes = 256 * 1024;
constexpr size_t kPendingBytes = 256 * 1024;

}  // namespace

void SourceFile::ReadAt(int64_t offset, uint8_t* destination, size_t size) {
  while (size > 0) {
    if (offset >= windowStart_ && offset < windowStart_ + static_cast<int64_t>(windowLength_)) {
      size_t from = static_cast<size_t>(offset - windowStart_);
      size_t n = std::min(size, windowLength_ - from);
      std::memcpy(destination, window_.get() + from, n);
      destination += n;
      offset += static_cast<int64_t>(n);
      size -= n;
      continue;
    }
    if (!window_) window_.reset(new uint8_t[kWindowBytes]);
    windowStart_ = offset;
    windowLength_ = offset >= 0 && file_->Seek(offset) ? file_->Read(window_.get(), kWindowBytes) : 0;
    if (windowLength_ == 0) {
      // Nothing more to read from here on.
      std::memset(destination, 0, size);
      return;
    }
  }
}

bool OutputFile::Write(const void* bytes, size_t size) {
  if (failed_) return false;
  position_ += static_cast<int64_t>(size);
  if (pending_.size() + size > kPendingBytes && !Flush()) return false;
  if (size >= kPendingBytes) {
    failed_ = file_.Write(bytes, size) != size;
    return !failed_;
  }
  // One allocation for the whole run: fresh pages are dear.
  if (pending_.capacity() < kPendingBytes) pending_.reserve(kPendingBytes);
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  pending_.insert(pending_.end(), data, data + size);
  return true;
}

bool OutputFile::Flush() {
  if (failed_) return false;
  if (!pending_.empty()) failed_ = file_.Write(pending_.data(), pending_.size()) != pending_.size();
  pending_.clear();
  return !failed_;
}

bool CopyBytes(SourceFile& source, int64_t offset, int64_t size, OutputFile& output) {
  uint8_t* buffer = CopyBuffer.data();
  const int64_t piece = static_cast<int64_t>(CopyBuffer.size());
  while (size > 0) {
    size_t chunk = static_cast<size_t>(std::min(size, piece));
    source.ReadAt(offset, buffer, chunk);
    if (!output.Write(buffer, chunk)) return false;
    offset += static_cast<int64_t>(chunk);
    size -= static_cast<int64_t>(chunk);
  }
  return true;
}

bool CopyResource(SourceFile& source, WadDirEntry& entry, OutputFile& output) {
  const int64_t at = output.position();
  if (!CopyBytes(source, entry.offset, std::max<int32_t>(entry.size, 0), output)) return false;
  entry.offset = static_cast<int32_t>(at);
  return true;
}

void AppendRecord(std::vector<uint8_t>& records, int32_t offset, int32_t size, const char* name) {
  uint8_t record[kRecordSize];
  EncodeDirectoryRecord(offset, size, name, record);
  records.insert(records.end(), record, record + kRecordSize);
}

std::string_view EntryName(const WadDirEntry& entry) { return {entry.name, strnlen(entry.name, 8)}; }

bool ReadPwadDirectory(PwadDirectory& pwad) {
  DosFile& file = *AuxFile;
  uint8_t kind[4];
  file.Seek(0);
  file.Read(kind, sizeof kind);
  int32_t count = 0, offset = 0;
  file.ReadI32(count);
  file.ReadI32(offset);
  platform::Pc().ConsolePrintf("\360 Reading %d entries...\n", count);

  pwad.fileLength = file.Length();
  pwad.offset = offset;
  if (pwad.fileLength < 12 || offset < 0 || offset > pwad.fileLength || !file.Seek(offset)) return false;
  int64_t available = (pwad.fileLength - offset) / kRecordSize;
  pwad.count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, available));

  // Read in pieces straight into the table: a large directory is held once.
  constexpr int32_t kPieceRecords = 4096;
  if (SecondDirectory.size() < static_cast<size_t>(pwad.count)) SecondDirectory.resize(pwad.count);
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(pwad.count, kPieceRecords)) * kRecordSize);
  int32_t read = 0;
  while (read < pwad.count) {
    const int32_t want = std::min(pwad.count - read, kPieceRecords);
    const int32_t got =
        static_cast<int32_t>(file.Read(piece.data(), static_cast<size_t>(want) * kRecordSize) / kRecordSize);
    for (int32_t i = 0; i < got; ++i)
      DecodeDirectoryRecord(piece.data() + static_cast<size_t>(i) * kRecordSize, SecondDirectory[read + i]);
    read += got;
    if (got < want) break;
  }
  pwad.count = read;
  return true;
}

bool FindSection(const char* start, const char* end, int32_t& first, int32_t& last) {
  const size_t startLength = std::strlen(start), endLength = std::strlen(end);
  first = -1;
  for (int32_t i = 0; i < EntryCount && first < 0; ++i)
    if (std::strncmp(ResourceDirectory[i].name, start, startLength) == 0) first = i;
  if (first <= 0) return false;
  for (int32_t i = first; i < EntryCount; ++i) {
    if (std::strncmp(ResourceDirectory[i].name, end, endLength) == 0) {
      last = i;
      return true;
    }
  }
  return false;
}

std::unordered_map<std::string_view, int32_t> FirstIndexByName(int32_t first, int32_t last) {
  std::unordered_map<std::string_view, int32_t> index;
  index.reserve(static_cast<size_t>(std::max(last - first, 0)));
  for (int32_t i = first; i < last; ++i) index.emplace(EntryName(ResourceDirectory[i]), i);
  return index;
}

std::unique_ptr<DosFile> CreateTempOutput() { return DosFile::Open(kTempName, "wb"); }

void DiscardTempOutput(std::unique_ptr<DosFile>& output) {
  if (!output) return;
  output->Close();
  output.reset();
  platform::DosDelete(kTempName);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(platform::ResolveDosName(a), platform::ResolveDosName(b), error) && !error;
}

}  // namespace zeb::batch
