// A level kept as a WAD of its own: a marker (MAP01, E1M1, any name)
// followed by its lumps, THINGS to BLOCKMAP and, in Hexen's format,
// BEHAVIOR. deutex and the map editors keep levels so, and F4 on a map's
// marker writes one. The reader takes the file's bytes and trusts none of
// its counts or offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeb {

// One lump of the level: where its bytes lie in the file.
struct LevelWadLump {
  char name[9] = {};
  size_t offset = 0;
  size_t size = 0;
};

enum class LevelWadStatus {
  kLevel,        // lumps holds the marker and then the level's lumps
  kNotWad,       // no WAD header, or a directory outside the file
  kNoLevel,      // no marker followed by level lumps
  kOtherLevels,  // several levels, none of the wanted name
  kIncomplete,   // detail names a lump a level cannot do without
  kDoubled,      // detail names a lump the level holds twice
  kDamaged,      // detail names a lump whose bytes lie outside the file
};

struct LevelWadReading {
  LevelWadStatus status = LevelWadStatus::kNotWad;
  std::vector<LevelWadLump> lumps;  // the marker first, then its lumps in their order
  std::string detail;
};

// The lumps every level has, whatever port plays it: without them there is
// nothing to play or to draw.
inline constexpr const char* kEssentialLevelLumps[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};

// Finds the level in a WAD's bytes: the one whose marker has the wanted name
// (compared without regard to case), else the only one the file holds.
LevelWadReading ReadLevelWad(std::span<const uint8_t> file, const char* wanted);

// What the user is told about a reading that found no level to take; the
// file's name heads the lines.
std::vector<std::string> LevelWadRefusal(const LevelWadReading& reading, const std::string& fileName,
                                         const char* wanted);

}  // namespace zeb
