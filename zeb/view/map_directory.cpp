/*
 * Finds the run of level lumps around a directory entry and reads the map's lumps from the open
 * WAD for ParseLevelMap. FindLevelMap widens an entry to the contiguous run of map lump names and
 * takes the entry before the run as its marker. ReadLevelMap then reads five named lumps from that
 * run through ReadLump, marking each as read, missing or damaged.
 */
#include "zeb/view/map_directory.h"

#include <algorithm>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/lumps/lump_kinds.h"

namespace zeb {

namespace {

constexpr char kBehaviorLump[] = "BEHAVIOR";

// Every index below this is inside both EntryCount and the vector.
int DirectorySize() { return std::min(EntryCount, static_cast<int32_t>(ResourceDirectory.size())); }

bool IsLevelLump(int entry) {
  return entry >= 0 && entry < DirectorySize() && IsMapLumpName(ResourceDirectory[static_cast<size_t>(entry)].name);
}

// A lump's bytes when its entry lies within the file. An empty lump may
// point anywhere, since nothing is read from it.
MapLumpState ReadLump(const WadDirEntry& entry, int64_t fileLength, std::vector<uint8_t>& bytes) {
  if (entry.size == 0) return MapLumpState::kRead;
  // The sum is taken in 64 bits so it cannot overflow; offset 1000 with size 24 needs a file of at
  // least 1024 bytes.
  if (entry.offset < 0 || entry.size < 0 || int64_t{entry.offset} + entry.size > fileLength)
    return MapLumpState::kDamaged;
  bytes.resize(static_cast<size_t>(entry.size));
  // A short read also counts as damaged, and the bytes are emptied so no partial lump is passed
  // on.
  if (OpenWad->ReadAt(entry.offset, bytes.data(), bytes.size()) != bytes.size()) {
    bytes.clear();
    return MapLumpState::kDamaged;
  }
  return MapLumpState::kRead;
}

}  // namespace

// The level lump names are compared with case, as the classification does.
// A Hexen-format map has a BEHAVIOR lump besides them.
bool IsMapLumpName(const char* name) {
  if (std::strcmp(name, kBehaviorLump) == 0) return true;
  for (const char* level : LevelLumpNames)
    if (std::strcmp(name, level) == 0) return true;
  return false;
}

// An entry inside a run walks back to the run's start, and a marker is recognised by a level lump
// right after it. The run then extends forward, so the marker is -1 when the run opens the
// directory.
bool FindLevelMap(int entry, MapLocation& where) {
  if (entry < 0 || entry >= DirectorySize()) return false;
  int first;
  if (IsLevelLump(entry)) {
    first = entry;
    while (IsLevelLump(first - 1)) --first;
  } else if (IsLevelLump(entry + 1)) {
    first = entry + 1;
  } else {
    return false;
  }
  where.first = first;
  where.marker = first - 1;
  where.end = first;
  while (IsLevelLump(where.end)) ++where.end;
  return true;
}

LevelMap ReadLevelMap(const MapLocation& where) {
  // The first of each name in the run counts; a map without one lacks it.
  std::vector<uint8_t> vertexes, linedefs, sidedefs, sectors, things;
  MapLumpBytes lumps;
  // Each wanted lump names its own vector and its slot in lumps, so one loop fills all five.
  const struct {
    const char* name;
    std::vector<uint8_t>* bytes;
    MapLump* lump;
  } wanted[] = {{"VERTEXES", &vertexes, &lumps.vertexes},
                {"LINEDEFS", &linedefs, &lumps.linedefs},
                {"SIDEDEFS", &sidedefs, &lumps.sidedefs},
                {"SECTORS", &sectors, &lumps.sectors},
                {"THINGS", &things, &lumps.things}};
  const int64_t fileLength = OpenWad ? OpenWad->Length() : 0;
  // The end is clamped to the directory, so a location beyond it never indexes past the vector.
  const int end = std::min(where.end, DirectorySize());
  for (const auto& [name, bytes, lump] : wanted) {
    lump->state = MapLumpState::kMissing;
    for (int i = std::max(where.first, 0); i < end; ++i) {
      const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
      if (std::strcmp(entry.name, name) != 0) continue;
      lump->state = OpenWad ? ReadLump(entry, fileLength, *bytes) : MapLumpState::kDamaged;
      lump->bytes = *bytes;
      break;
    }
  }
  // If no BEHAVIOR lump is in the run, format keeps the MapLumpBytes default.
  for (int i = std::max(where.first, 0); i < end; ++i)
    if (std::strcmp(ResourceDirectory[static_cast<size_t>(i)].name, kBehaviorLump) == 0)
      lumps.format = MapFormat::kHexen;
  const std::string name = where.marker >= 0 && where.marker < DirectorySize()
                               ? ResourceDirectory[static_cast<size_t>(where.marker)].name
                               : "";
  return ParseLevelMap(name, lumps);
}

}  // namespace zeb
