#include "zeb/view/map_directory.h"

#include <algorithm>
#include <cstring>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"

namespace zeb {

namespace {

int DirectorySize() { return std::min(EntryCount, static_cast<int32_t>(ResourceDirectory.size())); }

// The level lump names are compared with case, as the classification does.
bool IsLevelLump(int entry) {
  if (entry < 0 || entry >= DirectorySize()) return false;
  for (const char* name : LevelLumpNames)
    if (std::strcmp(ResourceDirectory[static_cast<size_t>(entry)].name, name) == 0) return true;
  return false;
}

// The lump's bytes, cut to what the file holds.
std::vector<uint8_t> ReadLump(const WadDirEntry& entry, int64_t fileLength) {
  const int64_t start = std::clamp<int64_t>(entry.offset, 0, fileLength);
  const int64_t end = std::clamp<int64_t>(start + std::max(entry.size, 0), start, fileLength);
  std::vector<uint8_t> bytes(static_cast<size_t>(end - start));
  bytes.resize(OpenWad->ReadAt(start, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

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
  const std::pair<const char*, std::vector<uint8_t>*> wanted[] = {{"VERTEXES", &vertexes},
                                                                  {"LINEDEFS", &linedefs},
                                                                  {"SIDEDEFS", &sidedefs},
                                                                  {"SECTORS", &sectors},
                                                                  {"THINGS", &things}};
  const int64_t fileLength = OpenWad ? OpenWad->Length() : 0;
  for (const auto& [name, bytes] : wanted) {
    for (int i = where.first; i < where.end && i < DirectorySize(); ++i) {
      const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
      if (std::strcmp(entry.name, name) != 0) continue;
      if (OpenWad) *bytes = ReadLump(entry, fileLength);
      break;
    }
  }
  const std::string name = where.marker >= 0 && where.marker < DirectorySize()
                               ? ResourceDirectory[static_cast<size_t>(where.marker)].name
                               : "";
  return ParseLevelMap(name, {vertexes, linedefs, sidedefs, sectors, things});
}

}  // namespace zeb
