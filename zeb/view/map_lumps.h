// A level's layout as the map view needs it, read from the bytes of its
// VERTEXES, LINEDEFS, SIDEDEFS, SECTORS and THINGS lumps (the Doom format,
// which Heretic shares). Nothing in the lumps is trusted: a record cut short
// at a lump's end is left out, and a number that points past its table
// leaves the line or side it belongs to without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeb {

// Record sizes of the Doom map format.
constexpr size_t kVertexRecord = 4;
constexpr size_t kLinedefRecord = 14;
constexpr size_t kSidedefRecord = 30;
constexpr size_t kSectorRecord = 26;
constexpr size_t kThingRecord = 10;

// How a line shows on the automap.
enum class MapLineKind : uint8_t {
  kWall,         // one-sided, secret, or a side whose sector is unknown
  kFloorStep,    // two-sided with a floor-height change
  kCeilingStep,  // two-sided with only a ceiling-height change
  kPlain,        // two-sided with nothing to show
};

struct MapVertex {
  int16_t x = 0, y = 0;
};

struct MapLine {
  uint32_t from = 0, to = 0;  // indices into LevelMap::vertices, both valid
  MapLineKind kind = MapLineKind::kWall;
};

struct MapThing {
  int16_t x = 0, y = 0;
  bool playerOneStart = false;
};

// The bytes of one map's lumps; an empty span for a lump the map lacks.
struct MapLumpBytes {
  std::span<const uint8_t> vertexes, linedefs, sidedefs, sectors, things;
};

struct LevelMap {
  std::string name;  // the marker's name
  std::vector<MapVertex> vertices;
  std::vector<MapLine> lines;  // the linedefs whose two vertices exist
  std::vector<MapThing> things;
  // Whole records in LINEDEFS, SECTORS and THINGS, as the caption counts them.
  size_t linedefCount = 0, sectorCount = 0, thingCount = 0;
  // Linedefs left out because a vertex number points past VERTEXES.
  size_t skippedLines = 0;
  // Names of the five lumps that are missing or empty, in reading order.
  std::vector<std::string> missingLumps;
};

// Builds the map from its lumps' bytes; never reads outside the spans.
LevelMap ParseLevelMap(const std::string& name, const MapLumpBytes& lumps);

}  // namespace zeb
