// File helpers shared by the batch operations: resource copies into the
// output, directory records, the PWAD directory of AuxFile, the section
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

// The file being written, collected into large writes. Resource data is
// read from its file straight into the collection; resources that lie one
// after another in their file, or with a few bytes between them, are read
// together in one system call. A WAD whose data is in order so costs a few
// large reads and writes. Once a write has failed every later call reports
// failure; it may be reported by a later call than the one whose bytes
// could not be written.
class OutputFile {
 public:
  explicit OutputFile(DosFile& file);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Write(const void* bytes, size_t size);
  // Appends size bytes from offset of source. Bytes the source does not hold
  // (a record reaching past its end, a negative offset) are written as
  // zeros, so that the output keeps the sizes its directory states.
  bool Copy(DosFile& source, int64_t offset, int64_t size);
  // Writes out everything appended so far.
  bool Flush();
  int64_t position() const { return position_; }

  struct Collection;

 private:
  bool ReadPlanned();
  bool WriteCollected();
  bool AppendZeros(int64_t size);

  DosFile& file_;
  Collection* collection_;
  std::unique_ptr<Collection> own_;  // only while another output holds the shared one
  size_t used_ = 0;  // bytes of the collection taken, planned reads included
  // Reads planned into the collection, all of one run of source.
  DosFile* planSource_ = nullptr;
  int64_t planEnd_ = 0;  // the file offset after the last part
  int64_t planStart_ = 0;
  size_t planParts_ = 0;
  // Where the source last read ended early: nothing lies beyond.
  DosFile* endedSource_ = nullptr;
  int64_t sourceEnd_ = 0;
  int64_t position_ = 0;
  bool failed_ = false;
};

// Copies the entry's data from source to output and makes the entry's offset
// point to the copy. False when the output did not take the bytes.
bool CopyResource(DosFile& source, WadDirEntry& entry, OutputFile& output);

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

// Creates "ZEB.TMP" ("wb") for an OutputFile; null when it cannot be
// created.
std::unique_ptr<DosFile> CreateTempOutput();
// Closes and removes a "ZEB.TMP" that could not be written completely.
void DiscardTempOutput(std::unique_ptr<DosFile>& output);

// Whether two DOS names stand for the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace zeb::batch
