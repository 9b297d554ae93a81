// DOS file, directory and environment services. Relative names are resolved
// without regard to case, as on a DOS file system; a created file takes the
// name as given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// The host path a DOS name stands for: every component matched without
// regard to case when no exact match exists; the name as given otherwise.
std::string ResolveDosName(const std::string& name);

bool DosDelete(const std::string& name);
// Renames; fails when the target exists, as DOS does.
bool DosRename(const std::string& from, const std::string& to);
// Replaces target with source in one step (no window where neither exists),
// also across file systems. The result keeps the target's permissions. A
// read-only target is not replaced, as DOS cannot delete it. On failure the
// target is unchanged and source is left where it was.
bool DosReplace(const std::string& source, const std::string& target);
bool DosFileExists(const std::string& name);

std::string DosGetCurrentDirectory();
bool DosChangeDirectory(const std::string& path);

// DOS attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// One match of a directory search, as DOS's find-first/find-next report it.
struct DosFindEntry {
  std::string name;
  uint8_t attribute = 0;
  uint16_t date = 0;  // packed: year-1980 << 9 | month << 5 | day
  uint16_t time = 0;  // packed: hour << 11 | minute << 5 | seconds / 2
  uint32_t size = 0;
};

// Find-first/find-next over the current directory: entries whose name
// matches the mask (DOS wildcards, without regard to case). With
// kAttrDirectory in attributes directories are included, otherwise only
// normal files; dot files count as hidden and need kAttrHidden. "." and ".."
// are reported as DOS reports them: for masks like "*.*", never at the root.
// Names longer than 12 characters are left out (no DOS name is that long).
// Dates and times are the packed DOS values of the modification time.
class DosFind {
 public:
  // False when nothing matches.
  bool First(const std::string& mask, uint8_t attributes);
  bool Next();
  const DosFindEntry& entry() const { return matches_[index_]; }

 private:
  std::vector<DosFindEntry> matches_;
  size_t index_ = 0;
};

// Whether name matches a DOS wildcard mask ("*.WAD", "POSS?1.*"): "*" any
// run of characters, "?" one character or none where a name part ends, "*."
// names without an extension; case does not matter.
bool DosMaskMatches(const std::string& mask, const std::string& name);

// The environment as the program sees it. COMSPEC falls back to the user's
// shell so that the DOS shell command opens one.
std::string DosGetEnvironment(const std::string& variable);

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
