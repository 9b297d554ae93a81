#include "zeb/batch/batch_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "zeb/platform/machine.h"
#include "zeb/platform/temp_file_name.h"

namespace zeb::batch {

std::string DoneMessage;

namespace {

// Large enough that a system call moves a good deal of data, small enough to
// stay in the processor's cache between the read and the write.
constexpr size_t kBufferBytes = 128 * 1024;
// Bytes between two resources that are read in vain rather than costing a
// read of their own (WAD tools align resources to 4 bytes).
constexpr int64_t kMaxGap = 4096;
constexpr size_t kMaxParts = 1024;

}  // namespace

struct OutputFile::Collection {
  uint8_t bytes[kBufferBytes];
  uint8_t gap[kMaxGap];
  DosFile::ReadPart parts[kMaxParts];
};

namespace {

// One output is written at a time, and its collection stays for the
// process: fresh memory at every run would cost its page faults (under
// AddressSanitizer, a mapping) each time.
OutputFile::Collection sharedCollection;
bool sharedCollectionInUse = false;

}  // namespace

OutputFile::OutputFile(DosFile& file) : file_(file) {
  if (!sharedCollectionInUse) {
    sharedCollectionInUse = true;
    collection_ = &sharedCollection;
  } else {
    own_.reset(new Collection);
    collection_ = own_.get();
  }
}

OutputFile::~OutputFile() {
  if (collection_ == &sharedCollection) sharedCollectionInUse = false;
}

bool OutputFile::Write(const void* bytes, size_t size) {
  if (!ReadPlanned()) return false;
  position_ += static_cast<int64_t>(size);
  if (used_ + size > kBufferBytes && !WriteCollected()) return false;
  if (size >= kBufferBytes) {
    failed_ = file_.Write(bytes, size) != size;
    return !failed_;
  }
  // An empty vector's data() may be null, which memcpy must not be given.
  if (size > 0) std::memcpy(collection_->bytes + used_, bytes, size);
  used_ += size;
  return true;
}

bool OutputFile::Copy(DosFile& source, int64_t offset, int64_t size) {
  if (failed_) return false;
  if (size <= 0) return true;
  if (offset < 0) return ReadPlanned() && AppendZeros(size);
  position_ += size;
  while (size > 0) {
    const bool continues = planParts_ > 0 && planSource_ == &source && offset >= planEnd_ &&
                           offset - planEnd_ <= kMaxGap && planParts_ + 2 <= kMaxParts && used_ < kBufferBytes;
    if (!continues) {
      if (!ReadPlanned()) return false;
      if (used_ == kBufferBytes && !WriteCollected()) return false;
      planSource_ = &source;
      planStart_ = planEnd_ = offset;
    }
    Collection& c = *collection_;
    if (offset > planEnd_) c.parts[planParts_++] = {c.gap, static_cast<size_t>(offset - planEnd_)};
    const size_t piece = static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(kBufferBytes - used_)));
    c.parts[planParts_++] = {c.bytes + used_, piece};
    used_ += piece;
    planEnd_ = offset + static_cast<int64_t>(piece);
    offset += static_cast<int64_t>(piece);
    size -= static_cast<int64_t>(piece);
  }
  return true;
}

bool OutputFile::ReadPlanned() {
  if (failed_) return false;
  if (planParts_ == 0) return true;
  Collection& c = *collection_;
  const bool beyondEnd = planSource_ == endedSource_ && planStart_ >= sourceEnd_;
  const size_t want = static_cast<size_t>(planEnd_ - planStart_);
  const size_t got = beyondEnd ? 0 : planSource_->ReadPartsAt(planStart_, c.parts, planParts_);
  if (got < want) {
    endedSource_ = planSource_;
    sourceEnd_ = planStart_ + static_cast<int64_t>(got);
    // What the file did not hold reads as zeros.
    size_t skip = got;
    for (size_t i = 0; i < planParts_; ++i) {
      const DosFile::ReadPart& part = c.parts[i];
      const size_t from = std::min(skip, part.bytes);
      skip -= from;
      if (part.into != c.gap) std::memset(static_cast<uint8_t*>(part.into) + from, 0, part.bytes - from);
    }
  }
  planParts_ = 0;
  return true;
}

bool OutputFile::AppendZeros(int64_t size) {
  position_ += size;
  while (size > 0) {
    if (used_ == kBufferBytes && !WriteCollected()) return false;
    const size_t piece = static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(kBufferBytes - used_)));
    std::memset(collection_->bytes + used_, 0, piece);
    used_ += piece;
    size -= static_cast<int64_t>(piece);
  }
  return true;
}

bool OutputFile::WriteCollected() {
  if (failed_) return false;
  if (used_ > 0) failed_ = file_.Write(collection_->bytes, used_) != used_;
  used_ = 0;
  return !failed_;
}

bool OutputFile::Flush() { return ReadPlanned() && WriteCollected(); }

bool CopyResource(DosFile& source, WadDirEntry& entry, OutputFile& output) {
  const int64_t at = output.position();
  if (!output.Copy(source, entry.offset, std::max<int32_t>(entry.size, 0))) return false;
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
  // A piece is one page, as fresh memory costs more than the reads it saves.
  constexpr int32_t kPieceRecords = 256;
  if (SecondDirectory.size() < static_cast<size_t>(pwad.count)) SecondDirectory.resize(pwad.count);
  uint8_t piece[kPieceRecords * kRecordSize];
  int32_t read = 0;
  while (read < pwad.count) {
    const int32_t want = std::min(pwad.count - read, kPieceRecords);
    const int32_t got = static_cast<int32_t>(file.Read(piece, static_cast<size_t>(want) * kRecordSize) / kRecordSize);
    for (int32_t i = 0; i < got; ++i)
      DecodeDirectoryRecord(piece + static_cast<size_t>(i) * kRecordSize, SecondDirectory[read + i]);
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

std::unique_ptr<DosFile> CreateTempOutput() {
  std::unique_ptr<DosFile> file = DosFile::Open(platform::kTempFileName, "wb");
  // OutputFile collects the writes: the stream would only split them.
  if (file) file->Unbuffered();
  return file;
}

void DiscardTempOutput(std::unique_ptr<DosFile>& output) {
  if (!output) return;
  output->Close();
  output.reset();
  platform::DosDelete(platform::kTempFileName);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(platform::ResolveDosName(a), platform::ResolveDosName(b), error) && !error;
}

}  // namespace zeb::batch
