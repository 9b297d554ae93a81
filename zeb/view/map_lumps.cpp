#include "zeb/view/map_lumps.h"

#include "zeb/platform/little_endian.h"

namespace zeb {

namespace {

using platform::LoadLe16;

constexpr uint16_t kNoSide = 0xFFFF;
constexpr uint16_t kSecretFlag = 0x20;          // "shown as a one-sided wall on the map"
constexpr uint16_t kNeverOnAutomapFlag = 0x80;  // "never shown on the map"
constexpr uint16_t kPlayerOneStart = 1;

inline int16_t Signed16(const uint8_t* p) { return static_cast<int16_t>(LoadLe16(p)); }

struct Heights {
  int16_t floor = 0, ceiling = 0;
};

// The sector of each sidedef, or -1 when its sector number points past
// SECTORS.
std::vector<int32_t> SideSectors(std::span<const uint8_t> sidedefs, size_t sectorCount) {
  std::vector<int32_t> sectors(sidedefs.size() / kSidedefRecord.size);
  for (size_t i = 0; i < sectors.size(); ++i) {
    const uint16_t sector = LoadLe16(sidedefs.data() + i * kSidedefRecord.size + kSidedefRecord.sector);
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

// Sorts a lump into the map's lists of what is wrong with it; its whole
// records count.
size_t TakeStock(LevelMap& map, const char* name, const MapLump& lump, size_t recordSize) {
  switch (lump.state) {
    case MapLumpState::kMissing: map.missingLumps.push_back(name); return 0;
    case MapLumpState::kDamaged: map.damagedLumps.push_back(name); return 0;
    case MapLumpState::kRead: break;
  }
  if (lump.bytes.empty()) map.emptyLumps.push_back(name);
  if (const size_t rest = lump.bytes.size() % recordSize; rest != 0) map.cutRecords.push_back({name, rest});
  return lump.bytes.size() / recordSize;
}

}  // namespace

LevelMap ParseLevelMap(const std::string& name, const MapLumpBytes& lumps) {
  LevelMap map;
  map.name = name;
  map.format = lumps.format;
  const bool hexen = lumps.format == MapFormat::kHexen;
  const LinedefLayout& linedef = hexen ? kHexenLinedefRecord : kDoomLinedefRecord;
  const ThingLayout& thing = hexen ? kHexenThingRecord : kDoomThingRecord;
  // Damaged and missing lumps read as empty from here on.
  auto bytesOf = [](const MapLump& lump) {
    return lump.state == MapLumpState::kRead ? lump.bytes : std::span<const uint8_t>();
  };
  const std::span<const uint8_t> vertexes = bytesOf(lumps.vertexes), linedefs = bytesOf(lumps.linedefs),
                                 sidedefs = bytesOf(lumps.sidedefs), sectors = bytesOf(lumps.sectors),
                                 things = bytesOf(lumps.things);

  map.vertices.resize(TakeStock(map, "VERTEXES", lumps.vertexes, kVertexRecord.size));
  map.linedefCount = TakeStock(map, "LINEDEFS", lumps.linedefs, linedef.size);
  TakeStock(map, "SIDEDEFS", lumps.sidedefs, kSidedefRecord.size);
  map.sectorCount = TakeStock(map, "SECTORS", lumps.sectors, kSectorRecord.size);
  map.thingCount = TakeStock(map, "THINGS", lumps.things, thing.size);

  for (size_t i = 0; i < map.vertices.size(); ++i) {
    const uint8_t* record = vertexes.data() + i * kVertexRecord.size;
    map.vertices[i] = {Signed16(record + kVertexRecord.x), Signed16(record + kVertexRecord.y)};
  }

  std::vector<Heights> heights(map.sectorCount);
  for (size_t i = 0; i < heights.size(); ++i) {
    const uint8_t* record = sectors.data() + i * kSectorRecord.size;
    heights[i] = {Signed16(record + kSectorRecord.floor), Signed16(record + kSectorRecord.ceiling)};
  }
  const std::vector<int32_t> sideSectors = SideSectors(sidedefs, map.sectorCount);

  map.lines.reserve(map.linedefCount);
  for (size_t i = 0; i < map.linedefCount; ++i) {
    const uint8_t* record = linedefs.data() + i * linedef.size;
    const uint16_t from = LoadLe16(record + linedef.from), to = LoadLe16(record + linedef.to);
    if (from >= map.vertices.size() || to >= map.vertices.size()) {
      ++map.skippedLines;
      continue;
    }
    const uint16_t flags = LoadLe16(record + linedef.flags);
    const int32_t front = SectorOfSide(sideSectors, LoadLe16(record + linedef.front));
    const int32_t back = SectorOfSide(sideSectors, LoadLe16(record + linedef.back));
    map.lines.push_back({from, to, KindOf(flags, front, back, heights), (flags & kNeverOnAutomapFlag) != 0});
  }

  map.things.resize(map.thingCount);
  for (size_t i = 0; i < map.thingCount; ++i) {
    const uint8_t* record = things.data() + i * thing.size;
    map.things[i] = {Signed16(record + thing.x), Signed16(record + thing.y),
                     LoadLe16(record + thing.type) == kPlayerOneStart};
  }
  return map;
}

}  // namespace zeb
