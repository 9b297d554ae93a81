// A level's layout as the map view needs it, read from the bytes of its
// VERTEXES, LINEDEFS, SIDEDEFS, SECTORS and THINGS lumps, in the Doom format
// (which Heretic shares) or in Hexen's, whose linedefs and things are longer
// records with the same meaning for this view. Nothing in the lumps is
// trusted: a record cut short at a lump's end is left out (and counted), and
// a number that points past its table leaves the line or side it belongs to
// without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeb {

// The records of the map lumps: each one's size and the byte offsets of the
// fields this view reads (all 16-bit little-endian).
struct VertexLayout {
  size_t size, x, y;  // x and y signed
};
struct LinedefLayout {
  size_t size, from, to, flags, front, back;  // vertex numbers, sidedef numbers
};
struct SidedefLayout {
  size_t size, sector;
};
struct SectorLayout {
  size_t size, floor, ceiling;  // heights, signed
};
struct ThingLayout {
  size_t size, x, y, type;  // x and y signed
};

// Doom: a vertex is x, y; a linedef is from, to, flags, special, tag, front
// side, back side; a sidedef is x and y offsets, three texture names of 8
// bytes and its sector; a sector is floor and ceiling heights, two flat
// names of 8 bytes, light, special and tag; a thing is x, y, angle, type and
// flags.
constexpr VertexLayout kVertexRecord = {.size = 4, .x = 0, .y = 2};
constexpr LinedefLayout kDoomLinedefRecord = {.size = 14, .from = 0, .to = 2, .flags = 4, .front = 10, .back = 12};
constexpr SidedefLayout kSidedefRecord = {.size = 30, .sector = 28};
constexpr SectorLayout kSectorRecord = {.size = 26, .floor = 0, .ceiling = 2};
constexpr ThingLayout kDoomThingRecord = {.size = 10, .x = 0, .y = 2, .type = 6};
// Hexen: a linedef has a byte of special and five bytes of arguments where
// Doom's has special and tag; a thing starts with its tag and has a height
// after x and y, and a special with five arguments after its flags.
constexpr LinedefLayout kHexenLinedefRecord = {.size = 16, .from = 0, .to = 2, .flags = 4, .front = 12, .back = 14};
constexpr ThingLayout kHexenThingRecord = {.size = 20, .x = 2, .y = 4, .type = 10};

// Which layout LINEDEFS and THINGS have: Hexen's when the map has a
// BEHAVIOR lump.
enum class MapFormat : uint8_t { kDoom, kHexen };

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
  bool neverOnAutomap = false;  // flagged 0x80: the game's automap shows it only to a cheat
};

struct MapThing {
  int16_t x = 0, y = 0;
  bool playerOneStart = false;
};

// What the directory held for one of the lumps.
enum class MapLumpState : uint8_t {
  kRead,     // its bytes (possibly none) are in the span
  kMissing,  // the map has no lump of that name
  kDamaged,  // its entry points outside the file; nothing was read
};

struct MapLump {
  std::span<const uint8_t> bytes;
  MapLumpState state = MapLumpState::kRead;
};

// The lumps of one map as found.
struct MapLumpBytes {
  MapLump vertexes, linedefs, sidedefs, sectors, things;
  MapFormat format = MapFormat::kDoom;
};

// A lump that ends in part of a record.
struct CutRecord {
  std::string lump;
  size_t bytes = 0;  // after its last whole record
};

struct LevelMap {
  std::string name;  // the marker's name
  MapFormat format = MapFormat::kDoom;
  std::vector<MapVertex> vertices;
  std::vector<MapLine> lines;  // the linedefs whose two vertices exist
  std::vector<MapThing> things;
  // Whole records in LINEDEFS, SECTORS and THINGS, as the caption counts them.
  size_t linedefCount = 0, sectorCount = 0, thingCount = 0;
  // Linedefs left out because a vertex number points past VERTEXES.
  size_t skippedLines = 0;
  // Names of the five lumps by what is wrong with them, in reading order.
  std::vector<std::string> missingLumps, emptyLumps, damagedLumps;
  std::vector<CutRecord> cutRecords;
};

// Builds the map from its lumps' bytes; never reads outside the spans.
LevelMap ParseLevelMap(const std::string& name, const MapLumpBytes& lumps);

}  // namespace zeb
