#include "zeb/transfer/pwad_writer.h"

#include <climits>
#include <cstring>

#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/pwad_layout.h"

namespace zeb {

namespace {

// Data go out in pieces of this size; a lump larger than that goes out on
// its own. Large enough that the system calls cost little next to the
// copying, small enough to stay in the cache.
constexpr size_t kPieceBytes = size_t{1} << 20;

}  // namespace

PwadWriter::PwadWriter(platform::DosFile& file) : file_(file) {
  pending_.reserve(kPieceBytes);
  // Room for the header, written last.
  pending_.resize(kWadHeaderSize);
  position_ = kWadHeaderSize;
}

bool PwadWriter::WritePending() {
  if (!failed_ && !pending_.empty()) failed_ = file_.Write(pending_.data(), pending_.size()) != pending_.size();
  pending_.clear();
  return !failed_;
}

bool PwadWriter::Add(const char* name, const uint8_t* bytes, size_t size) {
  if (failed_) return false;
  if (!FitsWadOffsets(position_ + static_cast<int64_t>(size), records_.size() + 1)) {
    failed_ = true;
    return false;
  }
  WadDirEntry record;
  std::strncpy(record.name, name, 8);
  record.offset = static_cast<int32_t>(position_);
  record.size = static_cast<int32_t>(size);
  records_.push_back(record);
  position_ += static_cast<int64_t>(size);
  if (pending_.size() + size > kPieceBytes && !WritePending()) return false;
  if (size >= kPieceBytes) {
    failed_ = file_.Write(bytes, size) != size;
    return !failed_;
  }
  // An empty lump's bytes may be null, which insert is not to be given.
  if (size > 0) pending_.insert(pending_.end(), bytes, bytes + size);
  return true;
}

bool PwadWriter::AddSameAsLast(const char* name) {
  if (failed_ || records_.empty()) return false;
  WadDirEntry record = records_.back();
  std::strncpy(record.name, name, 8);
  record.name[8] = 0;
  records_.push_back(record);
  return true;
}

bool PwadWriter::Finish() {
  if (failed_ || !FitsWadOffsets(position_, records_.size())) return false;
  const size_t start = pending_.size();
  pending_.resize(start + records_.size() * kDirectoryRecordSize);
  for (size_t i = 0; i < records_.size(); ++i)
    EncodeDirectoryRecord(records_[i].offset, records_[i].size, records_[i].name,
                          pending_.data() + start + i * kDirectoryRecordSize);
  if (!WritePending()) return false;
  uint8_t header[kWadHeaderSize];
  EncodePwadHeader(records_.size(), position_, header);
  failed_ = !file_.Seek(0) || file_.Write(header, sizeof header) != sizeof header || !file_.Flush();
  return !failed_;
}

}  // namespace zeb
