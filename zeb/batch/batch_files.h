// File helpers shared by the batch operations: resource copies through
// CopyBuffer, directory records, the PWAD directory of AuxFile, the section
// search and the "ZEB.TMP" output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zeb/core/globals.h"

namespace zeb::batch {

constexpr int kRecordSize = kDirectoryRecordSize;
extern const char kTempName[];  // "ZEB.TMP"

// A file resources are copied from. Reads go through a window of the file,
// so that resources lying one after another (or with small gaps) cost one
// system call per window rather than one per resource.
class SourceFile {
 public:
  explicit SourceFile(DosFile* file) : file_(file) {}
  // Reads size bytes at offset into destination. Bytes the file does not
  // hold (a record reaching past its end) read as zeros, so that the output
  // keeps the sizes its directory states.
  void ReadAt(int64_t offset, uint8_t* destination, size_t size);

 private:
  DosFile* file_;
  std::unique_ptr<uint8_t[]> window_;  // left uninitialised: reads fill it
  int64_t windowStart_ = 0;
  size_t windowLength_ = 0;
};

// The file being written, collected into large writes. Once a write has
// failed every later call reports failure.
class OutputFile {
 public:
  explicit OutputFile(DosFile& file) : file_(file) {}
  bool Write(const void* bytes, size_t size);
  // Writes out what is collected.
  bool Flush();
  int64_t position() const { return position_; }

 private:
  DosFile& file_;
  std::vector<uint8_t> pending_;
  int64_t position_ = 0;
  bool failed_ = false;
};

// Copies size bytes from offset of source to output through CopyBuffer, in
// pieces of its size. False when the output did not take the bytes.
bool CopyBytes(SourceFile& source, int64_t offset, int64_t size, OutputFile& output);

// Copies the entry's data from source to output and makes the entry's offset
// point to the copy.
bool CopyResource(SourceFile& source, WadDirEntry& entry, OutputFile& output);

// Appends one 16-byte directory record (offset, size, the 8 name bytes).
void AppendRecord(std::vector<uint8_t>& records, int32_t offset, int32_t size, const char* name);
inline void AppendRecord(std::vector<uint8_t>& records, const WadDirEntry& entry) {
  AppendRecord(records, entry.offset, entry.size, entry.name);
}

// The name of an entry as a string (up to 8 characters, to the first NUL).
std::string_view EntryName(const WadDirEntry& entry);

// The PWAD header and directory of AuxFile: prints "\360 Reading %d
// entries...\n" and fills SecondDirectory (grown as needed; the count is cut
// to the records the file holds). False when the file is shorter than a
// header or the directory offset lies outside it.
struct PwadDirectory {
  int32_t count = 0;
  int32_t offset = 0;
  int64_t fileLength = 0;
};
bool ReadPwadDirectory(PwadDirectory& pwad);

// Index of the first entry of ResourceDirectory whose name begins with start
// (case-sensitive) and, from there on, of the first beginning with end. A
// start marker in entry 0 counts as none. False when either is missing.
bool FindSection(const char* start, const char* end, int32_t& first, int32_t& last);

// For the entries first .. last - 1: each name with the index of its first
// occurrence, for matching PWAD names against the section.
std::unordered_map<std::string_view, int32_t> FirstIndexByName(int32_t first, int32_t last);

// The success line of an operation that built "ZEB.TMP". It is printed only
// once "ZEB.TMP" has taken the target's place.
extern std::string DoneMessage;

// Creates "ZEB.TMP" ("wb"); null when it cannot be created.
std::unique_ptr<DosFile> CreateTempOutput();
// Closes and removes a "ZEB.TMP" that could not be written completely.
void DiscardTempOutput(std::unique_ptr<DosFile>& output);

// Whether two DOS names stand for the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace zeb::batch
