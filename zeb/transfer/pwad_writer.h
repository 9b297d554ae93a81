// A patch WAD written in one go, as a new file: the lumps' data one after
// another behind the header, collected into large writes, the directory
// once at the end and the header last. Nothing is read back and nothing is
// written twice, so a WAD of thousands of lumps costs a few large writes.
// Where the file goes and under which name it ends up is the caller's:
// write into a temporary file and let it take the target's name once
// Finish succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

class PwadWriter {
 public:
  // file is open for writing, at its start, and best unbuffered
  // (DosFile::Unbuffered): the writer collects the writes itself.
  explicit PwadWriter(platform::DosFile& file);
  PwadWriter(const PwadWriter&) = delete;
  PwadWriter& operator=(const PwadWriter&) = delete;

  // Appends a lump under the 8 name bytes of name (shorter names end at
  // their NUL). False when a write failed or the WAD would pass the 32-bit
  // offsets of the format; from then on every call fails.
  bool Add(const char* name, const uint8_t* bytes, size_t size);
  // A record for the data of the lump added last, under the given name.
  bool AddSameAsLast(const char* name);
  // The directory behind the data and the header; false when the file did
  // not take them.
  bool Finish();

  size_t count() const { return records_.size(); }
  int64_t length() const { return position_; }

 private:
  bool WritePending();

  platform::DosFile& file_;
  std::vector<uint8_t> pending_;
  std::vector<WadDirEntry> records_;
  int64_t position_ = 0;  // where the next lump's data begin
  bool failed_ = false;
};

}  // namespace zeb
