// Helpers of the batch-operation tests: a minimal WAD reader and builder,
// the independent Python lister, and runs of the real program in a child
// process (for limits that the test process itself must not get).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver.h"

namespace zeb::testing {

using Bytes = std::vector<uint8_t>;

inline const std::string kBanner = "\360 ZEB v1.2 \360 Zebrafolio for Doom, Doom II & Heretic \360\n";

// Lump data that differs from lump to lump (by seed) and from byte to byte.
inline Bytes Filled(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 13);
  return bytes;
}

struct TestRecord {
  int32_t offset = 0;
  int32_t size = 0;
  std::string name;
  Bytes raw;  // the 16 bytes as stored
};

struct TestWad {
  std::string kind;
  int32_t count = 0;
  int32_t directoryOffset = 0;
  std::vector<TestRecord> records;
  int Find(const std::string& name) const;  // index of the first record with the name, or -1
};

TestWad ParseWad(const Bytes& file);
Bytes LumpData(const Bytes& file, const TestRecord& record);
// The data of the first record named name.
Bytes LumpNamed(const Bytes& file, const std::string& name);

// A WAD of the given lumps: header, data in order, directory at the end.
using TestLump = std::pair<std::string, Bytes>;
Bytes BuildWad(const std::string& kind, const std::vector<TestLump>& lumps);
// The same with the directory right behind the header, before the data.
Bytes BuildWadDirectoryFirst(const std::string& kind, const std::vector<TestLump>& lumps);
// An IWAD with a palette, one sprite and one flat in their sections.
Bytes OneSpriteOneFlatIwad();

uint32_t GetU32(const Bytes& bytes, size_t at);
void PutU32(Bytes& bytes, size_t at, uint32_t value);

// One line of tests/tools/wad_lumps.py: a record and its data's SHA-1.
struct ListedLump {
  std::string name;
  int64_t size = 0;
  int64_t offset = 0;
  std::string sha1;
  bool operator==(const ListedLump& other) const {
    return name == other.name && size == other.size && sha1 == other.sha1;
  }
};
struct Listing {
  std::string kind;
  int64_t count = 0, directoryOffset = 0, length = 0;
  std::vector<ListedLump> lumps;
  bool valid = false;  // every record's data lies in the file
};
Listing ListWad(const std::string& path);

// Runs the built zeb binary in dir with the given standard input and, when
// fileSizeLimit >= 0, with that RLIMIT_FSIZE (SIGXFSZ ignored, so writes past
// it fail as on a full disk). Returns what it printed.
std::string RunZebProcess(const ScratchDir& dir, const std::vector<std::string>& arguments,
                          const std::string& input, int64_t fileSizeLimit = -1);

// The same with the limits and environment given in full, and the exit
// status as waitpid reports it.
struct ChildLimits {
  int64_t fileSize = -1;              // RLIMIT_FSIZE when >= 0
  bool ignoreFileSizeSignal = true;   // false: SIGXFSZ as a shell leaves it
  int64_t addressSpace = -1;          // RLIMIT_AS when >= 0
  std::vector<std::pair<std::string, std::string>> environment;
};
struct ChildRun {
  std::string output;
  int status = 0;
};
ChildRun RunZebProcess(const ScratchDir& dir, const std::vector<std::string>& arguments, const std::string& input,
                       const ChildLimits& limits);

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes past the given file size fail as on a full disk, for the object's
// life, in this process (SIGXFSZ ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(int64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  uint64_t savedCurrent_ = 0, savedMaximum_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

// Runs a program and returns its exit status; output is discarded.
int RunQuietly(const std::vector<std::string>& command, const std::string& workingDirectory);

}  // namespace zeb::testing
