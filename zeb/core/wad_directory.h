// The WAD directory in memory and the patch-name table read with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb {

// One directory record in memory.
struct WadDirEntry {
  int32_t offset = 0;
  int32_t size = 0;
  char name[9] = {};   // 8 name bytes and a terminator that stays 0
  uint8_t mark = 0;     // 1 while the user has marked the resource
};

// PNameEntry.resource of a name that no directory entry carries.
constexpr int kNoResource = -1;

struct PNameEntry {
  char name[9] = {};
  int resource = 0;    // index into ResourceDirectory, or kNoResource
  int16_t texture = 0;  // working field of the texture directory
};

// Entries 0 .. EntryCount - 1 mirror the open WAD's directory in file order.
// The table grows to what a file holds and never shrinks during a run.
extern std::vector<WadDirEntry> ResourceDirectory;
extern int32_t EntryCount;
extern int32_t DirectoryOffset;
extern uint32_t MarkedCount;

extern std::vector<PNameEntry> PNamesTable;
extern uint16_t PNameCount;
// What the last reading of PNAMES found: the count the resource gives, and
// whether it holds fewer names than that (or is too short for a count).
struct PNamesReading {
  int32_t stored = 0;
  bool damaged = false;
};
extern PNamesReading LastPNamesReading;

// One 16-byte directory record of a WAD file: offset, size, 8 name bytes.
constexpr int kDirectoryRecordSize = 16;
// Fills entry from a record (terminator and mark 0).
void DecodeDirectoryRecord(const uint8_t* record, WadDirEntry& entry);
void EncodeDirectoryRecord(int32_t offset, int32_t size, const char* name, uint8_t* record);

// Reads the header, the directory and (with ReadPNames) PNAMES of OpenWad.
void ReadWadDirectory();
// Reads the PNAMES resource pnames of OpenWad into PNamesTable, as many
// names as the resource holds (at most 65,535); each name stands for the
// last directory entry of that name (any case).
void ReadPatchNames(const WadDirEntry& pnames, int64_t fileLength);

// Whether a's first n characters equal b's without regard to case.
bool NamePrefixEquals(const char* name, const char* prefix, size_t n);

}  // namespace zeb
