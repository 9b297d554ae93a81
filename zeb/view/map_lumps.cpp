#include "zeb/view/map_lumps.h"

#include "zeb/platform/little_endian.h"

namespace zeb {

namespace {

using platform::LoadLe16;

constexpr uint16_t kNoSide = 0xFFFF;
constexpr uint16_t kSecretFlag = 0x20;  // "shown as a one-sided wall on the map"
constexpr uint16_t kPlayerOneStart = 1;

inline int16_t Signed16(const uint8_t* p) { return static_cast<int16_t>(LoadLe16(p)); }

struct Heights {
  int16_t floor = 0, ceiling = 0;
};

// The sector of each sidedef, or -1 when its sector number points past
// SECTORS.
std::vector<int32_t> SideSectors(std::span<const uint8_t> sidedefs, size_t sectorCount) {
  std::vector<int32_t> sectors(sidedefs.size() / kSidedefRecord);
  for (size_t i = 0; i < sectors.size(); ++i) {
    const uint16_t sector = LoadLe16(sidedefs.data() + i * kSidedefRecord + 28);
    sectors[i] = sector < sectorCount ? sector : -1;
  }
  return sectors;
}

// The sector behind side number side, or -1 when there is none.
int32_t SectorOfSide(const std::vector<int32_t>& sideSectors, uint16_t side) {
  if (side == kNoSide || side >= sideSectors.size()) return -1;
  return sideSectors[side];
}

// The automap's rules: a line with a sector on one side only is a wall, and
// a secret line poses as one; otherwise the height change decides.
MapLineKind KindOf(uint16_t flags, int32_t front, int32_t back, const std::vector<Heights>& heights) {
  if (front < 0 || back < 0 || (flags & kSecretFlag)) return MapLineKind::kWall;
  if (heights[front].floor != heights[back].floor) return MapLineKind::kFloorStep;
  if (heights[front].ceiling != heights[back].ceiling) return MapLineKind::kCeilingStep;
  return MapLineKind::kPlain;
}

}  // namespace

LevelMap ParseLevelMap(const std::string& name, const MapLumpBytes& lumps) {
  LevelMap map;
  map.name = name;
  const std::pair<const char*, std::span<const uint8_t>> needed[] = {
      {"VERTEXES", lumps.vertexes}, {"LINEDEFS", lumps.linedefs}, {"SIDEDEFS", lumps.sidedefs},
      {"SECTORS", lumps.sectors},   {"THINGS", lumps.things}};
  for (const auto& [lumpName, bytes] : needed)
    if (bytes.empty()) map.missingLumps.push_back(lumpName);

  map.vertices.resize(lumps.vertexes.size() / kVertexRecord);
  for (size_t i = 0; i < map.vertices.size(); ++i) {
    const uint8_t* record = lumps.vertexes.data() + i * kVertexRecord;
    map.vertices[i] = {Signed16(record), Signed16(record + 2)};
  }

  map.sectorCount = lumps.sectors.size() / kSectorRecord;
  std::vector<Heights> heights(map.sectorCount);
  for (size_t i = 0; i < heights.size(); ++i) {
    const uint8_t* record = lumps.sectors.data() + i * kSectorRecord;
    heights[i] = {Signed16(record), Signed16(record + 2)};
  }
  const std::vector<int32_t> sideSectors = SideSectors(lumps.sidedefs, map.sectorCount);

  map.linedefCount = lumps.linedefs.size() / kLinedefRecord;
  map.lines.reserve(map.linedefCount);
  for (size_t i = 0; i < map.linedefCount; ++i) {
    const uint8_t* record = lumps.linedefs.data() + i * kLinedefRecord;
    const uint16_t from = LoadLe16(record), to = LoadLe16(record + 2);
    if (from >= map.vertices.size() || to >= map.vertices.size()) {
      ++map.skippedLines;
      continue;
    }
    const int32_t front = SectorOfSide(sideSectors, LoadLe16(record + 10));
    const int32_t back = SectorOfSide(sideSectors, LoadLe16(record + 12));
    map.lines.push_back({from, to, KindOf(LoadLe16(record + 4), front, back, heights)});
  }

  map.thingCount = lumps.things.size() / kThingRecord;
  map.things.resize(map.thingCount);
  for (size_t i = 0; i < map.thingCount; ++i) {
    const uint8_t* record = lumps.things.data() + i * kThingRecord;
    map.things[i] = {Signed16(record), Signed16(record + 2), LoadLe16(record + 6) == kPlayerOneStart};
  }
  return map;
}

}  // namespace zeb
