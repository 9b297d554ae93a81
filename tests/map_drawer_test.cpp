// The map view's pieces without the screen: the clipped line routine, the
// reading of a map's lumps (damaged ones included), finding a map in the
// directory, and the drawing of every map of both Freedoom IWADs.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>

#include "tests/image_support.h"
#include "tests/map_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/view/map_directory.h"
#include "zeb/view/map_drawer.h"
#include "zeb/view/map_line.h"

namespace zeb::testing {
namespace {

constexpr int kGuard = 4096;
constexpr uint8_t kGuardByte = 0xEE;

// A 320 x 200 bitmap with guard bytes on both sides that must stay as they
// are (ASan's own checks stop at the vector's ends).
class GuardedBitmap {
 public:
  GuardedBitmap() : bytes_(64000 + 2 * kGuard, kGuardByte) { std::fill(data(), data() + 64000, 0); }
  uint8_t* data() { return bytes_.data() + kGuard; }
  uint8_t at(int x, int y) const { return bytes_[kGuard + y * 320 + x]; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte) return false;
    return true;
  }
  std::vector<std::pair<int, int>> Lit() const {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (at(x, y) != 0) lit.emplace_back(x, y);
    return lit;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Distance of a pixel's centre from the infinite line through two points.
double DistanceFromLine(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
  if (length == 0) return std::hypot(px - x0, py - y0);
  return std::abs(dy * (px - x0) - dx * (py - y0)) / length;
}

TEST(MapLineTest, LinesDrawFromEndToEndAndAreCutAtTheScreenEdge) {
  struct Case {
    int32_t x0, y0, x1, y1;
    int pixels;  // how many are lit; -1: one per column or row crossed
  };
  const Case cases[] = {
      {10, 10, 20, 10, 11},                            // across
      {20, 199, 20, 150, 50},                          // up, ending on the last row
      {0, 0, 319, 199, 320},                           // corner to corner
      {300, 5, 290, 40, 36},                           // steep, leftwards
      {7, 7, 7, 7, 1},                                 // a point
      {-100000, 100, 100000, 100, 320},                // far beyond both sides
      {160, 100, 160, INT32_MIN, 101},                 // from inside to far above
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, -1},
      {-524288, 524388, 524288, -524188, 101},           // through (0, 100) and (100, 0)
      {INT32_MAX, 0, INT32_MIN, 199, 320},
      {-5, -5, -1, 300, 0},                            // left of the screen
      {400, 0, 500, 199, 0},                           // right of it
      {-10, 5, 5, -10, 0},                             // past the top-left corner
      {319, 200, 0, 200, 0},                           // one row below
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
    GuardedBitmap bitmap;
    DrawClippedLine(bitmap.data(), c.x0, c.y0, c.x1, c.y1, 9);
    ASSERT_TRUE(bitmap.GuardsIntact());
    const auto lit = bitmap.Lit();
    if (c.pixels >= 0) {
      EXPECT_EQ(static_cast<int>(lit.size()), c.pixels);
    } else {
      // A long line crossing the screen: one pixel in each column (or row)
      // it crosses, none missing between the first and the last.
      std::set<int> columns, rows;
      for (auto [x, y] : lit) columns.insert(x), rows.insert(y);
      EXPECT_TRUE(columns.size() == lit.size() || rows.size() == lit.size());
      EXPECT_GT(lit.size(), 150u);
    }
    for (auto [x, y] : lit) {
      ASSERT_LE(DistanceFromLine(x, y, c.x0, c.y0, c.x1, c.y1), 1.0) << x << "," << y;
      ASSERT_EQ(bitmap.at(x, y), 9);
    }
    // The ends that lie on the screen are drawn.
    for (auto [x, y] : {std::pair{c.x0, c.y0}, std::pair{c.x1, c.y1}})
      if (x >= 0 && x < 320 && y >= 0 && y < 200) {
        EXPECT_EQ(bitmap.at(x, y), 9);
      }
  }
}

// A square room of four walls with a pillar whose sides show each rule.
TestMap RulesMap() {
  TestMap map;
  map.vertices = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {40, 40}, {40, 60}, {60, 60}, {60, 40}};
  map.sectors = {{0, 128}, {16, 128}, {0, 96}, {0, 128}};
  map.sideSectors = {0, 0, 1, 0, 2, 0, 3, 0};
  map.lines = {{0, 1, 1, 0, 0xFFFF}, {1, 2, 1, 0, 0xFFFF}, {2, 3, 1, 0, 0xFFFF}, {3, 0, 1, 0, 0xFFFF},
               {4, 5, 4, 1, 2},      {5, 6, 4, 3, 4},      {6, 7, 4, 5, 6},      {7, 4, 0x24, 5, 6}};
  map.things = {{50, 50, 1}, {20, 20, 3001}, {80, 80, 2}};
  return map;
}

LevelMap Parse(const TestMap& t, const std::vector<uint8_t>& linedefs) {
  const auto vertexes = t.Vertexes(), sidedefs = t.Sidedefs(), sectors = t.Sectors(), things = t.Things();
  return ParseLevelMap("TEST", {vertexes, linedefs, sidedefs, sectors, things});
}

TEST(MapLumpsTest, LinesTakeTheAutomapKindOfTheirSides) {
  const TestMap t = RulesMap();
  const LevelMap map = Parse(t, t.Linedefs());
  ASSERT_EQ(map.lines.size(), 8u);
  using K = MapLineKind;
  const K expected[] = {K::kWall, K::kWall, K::kWall, K::kWall, K::kFloorStep, K::kCeilingStep, K::kPlain, K::kWall};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(map.lines[i].kind, expected[i]) << i;
  EXPECT_EQ(map.linedefCount, 8u);
  EXPECT_EQ(map.sectorCount, 4u);
  EXPECT_EQ(map.thingCount, 3u);
  ASSERT_EQ(map.things.size(), 3u);
  EXPECT_TRUE(map.things[0].playerOneStart);
  EXPECT_FALSE(map.things[2].playerOneStart);  // player 2's start
  EXPECT_TRUE(map.missingLumps.empty());
  EXPECT_EQ(MapCaption(map), (std::vector<std::string>{"TEST", "8 lines, 4 sectors, 3 things"}));
}

TEST(MapLumpsTest, DamagedLumpsKeepWhatCanBeDrawn) {
  using K = MapLineKind;
  struct Case {
    const char* what;
    TestMap map;
    int extraLinedefBytes;
    size_t lines, skipped;
    std::vector<K> kinds;
    std::vector<std::string> caption;
  };
  TestMap pastVertexes = RulesMap();
  pastVertexes.lines[1].to = 8;
  pastVertexes.lines[2].from = 0xFFFF;
  TestMap pastSidedefs = RulesMap();
  pastSidedefs.lines[4].back = 8;       // one past the table
  pastSidedefs.lines[5].front = 0xFFFE;
  TestMap pastSectors = RulesMap();
  pastSectors.sideSectors[6] = 4;
  TestMap noVertexes = RulesMap();
  noVertexes.vertices.clear();
  TestMap nothing;
  nothing.lines = {{0, 1, 1, 0, 0xFFFF}};
  TestMap noSides = RulesMap();
  noSides.sideSectors.clear();
  noSides.sectors.clear();

  const Case cases[] = {
      {"vertex numbers past VERTEXES", pastVertexes, 0, 6, 2,
       {K::kWall, K::kWall, K::kFloorStep, K::kCeilingStep, K::kPlain, K::kWall},
       {"TEST", "8 lines, 4 sectors, 3 things", "2 lines with unknown vertices"}},
      {"sidedef numbers past SIDEDEFS", pastSidedefs, 0, 8, 0,
       {K::kWall, K::kWall, K::kWall, K::kWall, K::kWall, K::kWall, K::kPlain, K::kWall},
       {"TEST", "8 lines, 4 sectors, 3 things"}},
      {"sector numbers past SECTORS", pastSectors, 0, 8, 0,
       {K::kWall, K::kWall, K::kWall, K::kWall, K::kFloorStep, K::kCeilingStep, K::kWall, K::kWall},
       {"TEST", "8 lines, 4 sectors, 3 things"}},
      {"LINEDEFS of odd size", RulesMap(), 13, 8, 0,
       {K::kWall, K::kWall, K::kWall, K::kWall, K::kFloorStep, K::kCeilingStep, K::kPlain, K::kWall},
       {"TEST", "8 lines, 4 sectors, 3 things"}},
      {"empty VERTEXES", noVertexes, 0, 0, 8, {},
       {"TEST", "8 lines, 4 sectors, 3 things", "Missing: VERTEXES", "8 lines with unknown vertices"}},
      {"no sides or sectors", noSides, 0, 8, 0, std::vector<K>(8, K::kWall),
       {"TEST", "8 lines, 0 sectors, 3 things", "Missing: SIDEDEFS SECTORS"}},
      {"nothing but a line", nothing, 0, 0, 1, {},
       {"TEST", "1 lines, 0 sectors, 0 things", "Missing: VERTEXES SIDEDEFS SECTORS THINGS",
        "1 lines with unknown vertices", "Nothing to draw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> linedefs = c.map.Linedefs();
    linedefs.resize(linedefs.size() + static_cast<size_t>(c.extraLinedefBytes), 0x11);
    const LevelMap map = Parse(c.map, linedefs);
    EXPECT_EQ(map.lines.size(), c.lines);
    EXPECT_EQ(map.skippedLines, c.skipped);
    std::vector<K> kinds;
    for (const MapLine& line : map.lines) {
      kinds.push_back(line.kind);
      ASSERT_LT(line.from, map.vertices.size());
      ASSERT_LT(line.to, map.vertices.size());
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(MapCaption(map), c.caption);
    // What is left draws, fitted and zoomed far in, inside the bitmap.
    for (int steps : {0, 30}) {
      GuardedBitmap bitmap;
      DrawLevelMap(map, ZoomMapView(map, FitMapView(map), steps), kDoomMapColours, bitmap.data());
      ASSERT_TRUE(bitmap.GuardsIntact());
      if (map.lines.empty() && map.things.empty()) {
        EXPECT_TRUE(bitmap.Lit().empty());
      }
      if (steps == 0 && !map.lines.empty()) {
        EXPECT_FALSE(bitmap.Lit().empty());
      }
    }
  }
}

// Palette index -> pixel count of a drawing.
std::map<int, int> Colours(GuardedBitmap& bitmap) {
  std::map<int, int> counts;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ++counts[bitmap.at(x, y)];
  return counts;
}

TEST(MapDrawerTest, FittedMapFillsTheMarginBoxInTheAutomapColours) {
  const TestMap t = RulesMap();
  const LevelMap map = Parse(t, t.Linedefs());
  const MapView view = FitMapView(map);
  // The 100-unit square: 183 pixels high, centred across.
  EXPECT_DOUBLE_EQ(view.scale, 1.83);
  GuardedBitmap bitmap;
  DrawLevelMap(map, view, kDoomMapColours, bitmap.data());
  ASSERT_TRUE(bitmap.GuardsIntact());
  // Walls on the margin box's top and bottom rows; the square's sides at
  // columns 159.5 -+ 91.5.
  EXPECT_EQ(bitmap.at(160, 8), 176);
  EXPECT_EQ(bitmap.at(160, 191), 176);
  EXPECT_EQ(bitmap.at(68, 100), 176);
  EXPECT_EQ(bitmap.at(251, 100), 176);
  EXPECT_EQ(bitmap.at(67, 100), 0);
  EXPECT_EQ(bitmap.at(160, 7), 0);
  // The pillar's sides: west a floor step, north a ceiling step, east plain,
  // south a secret line shown as a wall.
  EXPECT_EQ(bitmap.at(141, 95), 64);
  EXPECT_EQ(bitmap.at(150, 81), 231);
  EXPECT_EQ(bitmap.at(178, 95), 96);
  EXPECT_EQ(bitmap.at(170, 118), 176);
  // Things: player 1's start a white plus of 5, the others green of 3.
  for (auto [x, y] : {std::pair{160, 100}, {158, 100}, {162, 100}, {160, 98}, {160, 102}})
    EXPECT_EQ(bitmap.at(x, y), 209);
  EXPECT_EQ(bitmap.at(161, 101), 0);
  for (auto [x, y] : {std::pair{105, 154}, {104, 154}, {106, 154}, {105, 153}, {105, 155}, {214, 45}})
    EXPECT_EQ(bitmap.at(x, y), 112);

  // Heretic's colours on its parchment.
  DrawLevelMap(map, view, kHereticMapColours, bitmap.data());
  std::map<int, int> heretic = Colours(bitmap);
  EXPECT_GT(heretic[103], 50000);
  for (int colour : {96, 112, 80, 40, 220, 32}) EXPECT_GT(heretic[colour], 0) << colour;
  EXPECT_EQ(heretic.size(), 7u);
}

TEST(MapDrawerTest, ZoomAndPanStayWithinLimits) {
  TestMap t = RulesMap();
  t.vertices[0] = {-32768, -32768};
  t.vertices[2] = {32767, 32767};
  const LevelMap map = Parse(t, t.Linedefs());
  const MapView fitted = FitMapView(map);
  EXPECT_DOUBLE_EQ(fitted.scale, 183.0 / 65535);
  EXPECT_DOUBLE_EQ(fitted.centreX, -0.5);
  MapView view = ZoomMapView(map, fitted, 1);
  EXPECT_DOUBLE_EQ(view.scale, fitted.scale * 1.5);
  EXPECT_DOUBLE_EQ(ZoomMapView(map, view, -1).scale, fitted.scale);
  // Three steps out at most, in to 16 pixels per unit at most.
  EXPECT_DOUBLE_EQ(ZoomMapView(map, fitted, -10).scale, fitted.scale / 3.375);
  EXPECT_DOUBLE_EQ(ZoomMapView(map, fitted, 100).scale, 16);
  // A pan moves by 40 pixels' worth of map and stops at the map's edge.
  view = PanMapView(map, fitted, 40, 0);
  EXPECT_DOUBLE_EQ(view.centreX, -0.5 + 40 / fitted.scale);
  EXPECT_DOUBLE_EQ(PanMapView(map, fitted, 0, -1000000).centreY, 32767);
  EXPECT_DOUBLE_EQ(PanMapView(map, fitted, -1000000, 0).centreX, -32768);

  // Every zoom and every corner draws inside the bitmap.
  for (int steps = -4; steps <= 20; steps += 3) {
    for (auto [dx, dy] : {std::pair{0, 0}, {-100000, -100000}, {100000, 100000}, {100000, -100000}}) {
      GuardedBitmap bitmap;
      DrawLevelMap(map, PanMapView(map, ZoomMapView(map, fitted, steps), dx, dy), kDoomMapColours, bitmap.data());
      ASSERT_TRUE(bitmap.GuardsIntact()) << steps << " " << dx << " " << dy;
    }
  }
}

// ---- maps found in a WAD's directory ----

class MapDirectoryTest : public ::testing::Test {
 protected:
  void Open(const std::vector<Lump>& lumps) {
    dir.Write("M.WAD", BuildWad(lumps));
    LoadWad((dir / "M.WAD").c_str());
  }
  ScratchDir dir;
};

TEST_F(MapDirectoryTest, EveryLumpOfAMapAndItsMarkerFindTheMap) {
  for (const char* wad : {kFreedoom1, kFreedoom2}) {
    SCOPED_TRACE(wad);
    LoadWad(wad);
    int maps = 0;
    for (int i = 0; i < EntryCount; ++i) {
      MapLocation where;
      if (!FindLevelMap(i, where) || where.marker != i) continue;
      ++maps;
      EXPECT_EQ(where.end - where.first, 10) << ResourceDirectory[i].name;
      for (int j = where.first; j < where.end; ++j) {
        MapLocation same;
        ASSERT_TRUE(FindLevelMap(j, same));
        EXPECT_EQ(same.marker, i);
        EXPECT_EQ(same.end, where.end);
      }
    }
    EXPECT_EQ(maps, wad == kFreedoom1 ? 36 : 32);
    for (const char* other : {"PLAYPAL", "DEMO1", "D_RUNNIN", "TEXTURE1"}) {
      MapLocation where;
      EXPECT_FALSE(FindLevelMap(FindLump(other), where)) << other;
    }
  }
}

TEST_F(MapDirectoryTest, EveryFreedoomMapDrawsWholeWithinTheMargin) {
  for (const char* wad : {kFreedoom1, kFreedoom2}) {
    LoadWad(wad);
    for (int i = 0; i < EntryCount; ++i) {
      MapLocation where;
      if (!FindLevelMap(i, where) || where.marker != i) continue;
      SCOPED_TRACE(ResourceDirectory[i].name);
      const LevelMap map = ReadLevelMap(where);
      EXPECT_EQ(map.name, ResourceDirectory[i].name);
      EXPECT_TRUE(map.missingLumps.empty());
      EXPECT_EQ(map.skippedLines, 0u);
      EXPECT_EQ(map.lines.size(), map.linedefCount);
      EXPECT_GT(map.lines.size(), 50u);
      EXPECT_EQ(map.things.size(), map.thingCount);
      GuardedBitmap bitmap;
      DrawLevelMap(map, FitMapView(map), kDoomMapColours, bitmap.data());
      ASSERT_TRUE(bitmap.GuardsIntact());
      // Lines and things stay inside the margin (a thing's mark may reach
      // two pixels past it); the lines touch it on two opposite sides.
      int left = 320, right = -1, top = 200, bottom = -1;
      for (auto [x, y] : bitmap.Lit()) {
        const int c = bitmap.at(x, y);
        if (c == 112 || c == 209) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
      EXPECT_GE(left, 8);
      EXPECT_LE(right, 311);
      EXPECT_GE(top, 8);
      EXPECT_LE(bottom, 191);
      EXPECT_TRUE((left == 8 && right == 311) || (top == 8 && bottom == 191))
          << left << " " << right << " " << top << " " << bottom;
    }
  }
}

TEST_F(MapDirectoryTest, DamagedDirectoriesReadOnlyWithinTheirLumps) {
  const TestMap t = RulesMap();
  // THINGS claims 4000 bytes from near the file's end; a second VERTEXES
  // does not count; SIDEDEFS and SECTORS are missing from the run.
  std::vector<Lump> lumps = {{"E2M3", {}},
                             {"THINGS", t.Things()},
                             {"LINEDEFS", t.Linedefs()},
                             {"VERTEXES", t.Vertexes()},
                             {"VERTEXES", {1, 2, 3, 4}},
                             {"BLOCKMAP", {}},
                             {"PLAYPAL", {}}};
  std::vector<uint8_t> wad = BuildWad(lumps);
  const uint32_t directory = Get32(wad, 8);
  Put32(wad, directory + 16 + 4, 4000);
  dir.Write("M.WAD", wad);
  LoadWad((dir / "M.WAD").c_str());

  MapLocation where;
  ASSERT_TRUE(FindLevelMap(3, where));
  EXPECT_EQ(where.marker, 0);
  EXPECT_EQ(where.end, 6);
  const LevelMap map = ReadLevelMap(where);
  EXPECT_EQ(map.name, "E2M3");
  EXPECT_EQ(map.vertices.size(), 8u);
  EXPECT_EQ(map.lines.size(), 8u);
  // THINGS runs on into the rest of the file: its own three things and
  // whatever whole records the bytes after it make.
  EXPECT_GE(map.thingCount, 3u);
  EXPECT_LE(map.thingCount, (wad.size() - 12) / 10);
  EXPECT_EQ(map.missingLumps, (std::vector<std::string>{"SIDEDEFS", "SECTORS"}));
  EXPECT_FALSE(FindLevelMap(6, where));

  // An entry whose offset lies past the end of the file reads as empty.
  Put32(wad, directory + 16 * 3, 1u << 30);
  dir.Write("M.WAD", wad);
  LoadWad((dir / "M.WAD").c_str());
  ASSERT_TRUE(FindLevelMap(0, where));
  EXPECT_EQ(ReadLevelMap(where).missingLumps, (std::vector<std::string>{"VERTEXES", "SIDEDEFS", "SECTORS"}));

  // Level lumps at the very start have no marker and no name.
  Open({{"THINGS", t.Things()}, {"VERTEXES", t.Vertexes()}});
  ASSERT_TRUE(FindLevelMap(1, where));
  EXPECT_EQ(where.marker, -1);
  EXPECT_EQ(ReadLevelMap(where).name, "");
  EXPECT_EQ(MapCaption(ReadLevelMap(where))[0], "Level");
}

}  // namespace
}  // namespace zeb::testing
