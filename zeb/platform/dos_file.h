// DOS file streams. Relative names are resolved without regard to case, as
// on a DOS file system (dos_names.h); a created file takes the name as
// given. The DOS services the program uses with them come along: names and
// folders (dos_names.h), find and wildcards (dos_find.h), the atomic
// replace (dos_replace.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zeb/platform/dos_find.h"
#include "zeb/platform/dos_names.h"
#include "zeb/platform/dos_replace.h"

namespace zeb::platform {

// An open file stream in binary mode. Mirrors the C runtime's stream calls:
// short reads and failed writes are returned, never thrown.
class DosFile {
 public:
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Modes "rb", "rb+", "wb", "wb+". Null when the file cannot be opened.
  // "ZEB.TMP" is always created afresh: an existing name is removed first
  // and a link is never followed.
  static std::unique_ptr<DosFile> Open(const std::string& name, const char* mode);
  // A file the program keeps for itself, opened for update ("rb+"); with
  // create it is made when missing. A link in its place is never followed.
  static std::unique_ptr<DosFile> OpenOwn(const std::string& name, bool create);

  size_t Read(void* buffer, size_t bytes);
  // Reads at an offset in one system call, leaving the stream's position
  // as it was; 0 bytes when offset is negative.
  size_t ReadAt(int64_t offset, void* buffer, size_t bytes);
  // One part of a scattered read: the next bytes of the file go to into.
  struct ReadPart {
    void* into;
    size_t bytes;
  };
  // Reads the file from offset on into the parts in turn, as ReadAt does,
  // in as few system calls as the system allows. Returns the bytes read in
  // all; fewer than asked where the file ends.
  size_t ReadPartsAt(int64_t offset, const ReadPart* parts, size_t count);
  size_t Write(const void* buffer, size_t bytes);
  // whence is SEEK_SET, SEEK_CUR or SEEK_END; true on success.
  bool Seek(int64_t offset, int whence = SEEK_SET);
  int64_t Tell();
  // The file's length; -1 when it cannot be found out.
  int64_t Length();
  // Pushes buffered data to the file; false when it or an earlier write
  // since the last flush could not be written.
  bool Flush();
  // Cuts (or extends) the file at a position, as a DOS write of 0 bytes does.
  bool Truncate(int64_t length);
  // Whether both streams are open on the same file (under any names).
  bool SameFileAs(const DosFile& other) const;
  // Closes the stream; false when buffered data could not be written.
  bool Close();
  // Turns the stream's own buffer off, for a caller that collects its writes
  // into large blocks itself: each then goes out in one system call. Only
  // before the first read or write.
  void Unbuffered();

  // Little-endian helpers used throughout the WAD code.
  bool ReadU8(uint8_t& value) { return Read(&value, 1) == 1; }
  bool ReadI16(int16_t& value);
  bool ReadI32(int32_t& value);
  bool WriteI16(int16_t value);
  bool WriteI32(int32_t value);

 private:
  explicit DosFile(FILE* file) : file_(file) {}
  FILE* file_;
};

// Tests watch the writes of every file: observer runs before each Write and
// Truncate (after false) and once it has returned (after true). Null: none.
using WriteObserver = void (*)(DosFile& file, bool after);
void SetWriteObserver(WriteObserver observer);

// Reads a whole file that is to become a lump: false when it cannot be
// opened or read, is empty, or is larger than a lump's signed 32-bit size.
bool ReadFileForLump(const std::string& name, std::vector<uint8_t>& bytes);
// The same, an empty file included.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes);

// Creates a file that does not exist yet (under any case of its name) with
// the given bytes: false when one exists, or when it cannot be written
// completely, and then nothing of it is left. Links are not followed.
bool DosWriteNewFile(const std::string& name, const void* bytes, size_t size);
// The same at a host path taken as it is: for many files written into a
// folder whose names were checked before, where matching each name against
// the folder's, which every new file changes, would cost a listing each.
bool WriteNewFileAtPath(const std::string& path, const void* bytes, size_t size);
// Creates a folder unless there is one; true when there is one afterwards.
bool DosMakeDirectory(const std::string& name);

}  // namespace zeb::platform
