/*
 * Reads a whole WAD file held in memory and picks one level from it. It decodes the directory,
 * collects each run of map-lump names that has an entry before it as its marker, and takes the run
 * whose marker matches the wanted name, or the only run. TakeLevel then checks that run for
 * doubled lump names, missing essential lumps and bytes beyond the file. On success it fills the
 * reading with the marker and lumps as offsets into the same buffer. LevelWadRefusal turns any
 * other status into message lines.
 */
#include "zeb/transfer/level_wad.h"

#include <cstring>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/little_endian.h"
#include "zeb/view/map_directory.h"

namespace zeb {

namespace {

constexpr size_t kHeaderSize = 12;

struct Run {
  size_t marker, first, end;  // directory indices: the marker, its lumps first .. end - 1
};

// Only called after Inside has passed, so size and offset are not negative; an empty lump gets
// offset 0.
LevelWadLump LumpOf(const WadDirEntry& entry) {
  LevelWadLump lump;
  std::memcpy(lump.name, entry.name, sizeof lump.name);
  // An empty lump may point anywhere; nothing is read from there.
  lump.size = static_cast<size_t>(static_cast<uint32_t>(entry.size));
  lump.offset = lump.size == 0 ? 0 : static_cast<size_t>(static_cast<uint32_t>(entry.offset));
  return lump;
}

// An entry whose bytes lie inside the file; an empty lump may point anywhere.
bool Inside(const WadDirEntry& entry, size_t fileSize) {
  // A negative size fails; the 64-bit sum keeps a large offset plus a large size from wrapping
  // round and passing.
  if (entry.size == 0) return true;
  return entry.offset >= 0 && entry.size > 0 &&
         static_cast<uint64_t>(entry.offset) + static_cast<uint64_t>(entry.size) <= fileSize;
}

// Checks the chosen level and fills the reading with it.
void TakeLevel(const std::vector<WadDirEntry>& entries, const Run& run, size_t fileSize, LevelWadReading& reading) {
  // Starts at run.first, so the marker is not compared, and a lump named like the marker is not a
  // double.
  for (size_t i = run.first; i < run.end; ++i)
    for (size_t k = run.first; k < i; ++k)
      if (std::strcmp(entries[i].name, entries[k].name) == 0) {
        reading.status = LevelWadStatus::kDoubled;
        reading.detail = entries[i].name;
        return;
      }
  // The first missing essential lump becomes the detail.
  for (const char* essential : kEssentialLevelLumps) {
    bool found = false;
    for (size_t i = run.first; i < run.end && !found; ++i) found = std::strcmp(entries[i].name, essential) == 0;
    if (!found) {
      reading.status = LevelWadStatus::kIncomplete;
      reading.detail = essential;
      return;
    }
  }
  // Starts at the marker, so the marker's own bytes must lie inside the file too.
  for (size_t i = run.marker; i < run.end; ++i)
    if (!Inside(entries[i], fileSize)) {
      reading.status = LevelWadStatus::kDamaged;
      reading.detail = entries[i].name;
      return;
    }
  reading.status = LevelWadStatus::kLevel;
  for (size_t i = run.marker; i < run.end; ++i) reading.lumps.push_back(LumpOf(entries[i]));
}

}  // namespace

LevelWadReading ReadLevelWad(std::span<const uint8_t> file, const char* wanted) {
  LevelWadReading reading;
  // A file too short for a header or without either magic is returned as the reading is first
  // built.
  if (file.size() < kHeaderSize) return reading;
  if (std::memcmp(file.data(), "IWAD", 4) != 0 && std::memcmp(file.data(), "PWAD", 4) != 0) return reading;
  const uint64_t count = platform::LoadLe32(file.data() + 4);
  const uint64_t directory = platform::LoadLe32(file.data() + 8);
  // Since count is at most INT32_MAX, the product cannot overflow 64 bits, and the subtraction
  // cannot underflow because directory is at most the file size.
  if (count > INT32_MAX || directory < kHeaderSize || directory > file.size() ||
      count * kDirectoryRecordSize > file.size() - directory)
    return reading;
  std::vector<WadDirEntry> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < entries.size(); ++i)
    DecodeDirectoryRecord(file.data() + directory + i * kDirectoryRecordSize, entries[i]);

  // A run of level lumps with a marker before it; one that opens the
  // directory has none.
  std::vector<Run> runs;
  // Starts at 1 because a run needs an entry before it. A run is opened only where the previous
  // name is no map-lump name, so each run is found once. For entries MAP01, THINGS, LINEDEFS, X
  // this gives marker 0 and lumps 1 and 2.
  for (size_t i = 1; i < entries.size(); ++i) {
    if (!IsMapLumpName(entries[i].name) || IsMapLumpName(entries[i - 1].name)) continue;
    Run run{i - 1, i, i};
    while (run.end < entries.size() && IsMapLumpName(entries[run.end].name)) ++run.end;
    runs.push_back(run);
  }
  if (runs.empty()) {
    reading.status = LevelWadStatus::kNoLevel;
    return reading;
  }
  // A single run is taken whatever its marker is called. Among several runs, the last one matching
  // the first 8 characters of wanted wins, and with no match the result is kOtherLevels.
  const Run* chosen = runs.size() == 1 ? &runs[0] : nullptr;
  for (const Run& run : runs)
    if (NamePrefixEquals(entries[run.marker].name, wanted, 8)) chosen = &run;
  if (chosen == nullptr) {
    reading.status = LevelWadStatus::kOtherLevels;
    return reading;
  }
  TakeLevel(entries, *chosen, file.size(), reading);
  return reading;
}

// A successful reading gives no lines.
std::vector<std::string> LevelWadRefusal(const LevelWadReading& reading, const std::string& fileName,
                                         const char* wanted) {
  switch (reading.status) {
    case LevelWadStatus::kLevel: return {};
    case LevelWadStatus::kNotWad: return {fileName + " is no WAD file."};
    case LevelWadStatus::kNoLevel: return {fileName + " holds no level."};
    case LevelWadStatus::kOtherLevels:
      return {fileName + " holds several levels,", std::string("none of them ") + wanted + "."};
    case LevelWadStatus::kIncomplete: return {fileName + ": its level", "has no " + reading.detail + "."};
    case LevelWadStatus::kDoubled: return {fileName + ": its level", "holds " + reading.detail + " twice."};
    case LevelWadStatus::kDamaged:
      return {fileName + ": " + reading.detail, "reaches past the end of the file."};
  }
  return {};
}

}  // namespace zeb
