// The map view's pieces without the screen: the clipped line routine, the
// reading of a map's lumps (damaged ones included), finding a map in the
// directory, and the drawing of every map of both Freedoom IWADs.
#include <gtest/gtest.h>

#include <algorithm>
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
  std::vector<uint8_t> Pixels() const { return {bytes_.begin() + kGuard, bytes_.end() - kGuard}; }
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
  return ParseLevelMap("TEST", {{vertexes}, {linedefs}, {sidedefs}, {sectors}, {things}});
}

const std::string kFullMapTop = "TEST  Full map (TAB: computer map)";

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
  EXPECT_EQ(MapCaption(map), (std::vector<std::string>{kFullMapTop, "8 lines, 4 sectors, 3 things"}));
  EXPECT_EQ(MapCaption(map, MapMode::kComputerMap),
            (std::vector<std::string>{"TEST  Computer map (TAB: full map)", "8 lines, 4 sectors, 3 things"}));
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
       {kFullMapTop, "8 lines, 4 sectors, 3 things", "2 lines with unknown vertices"}},
      {"sidedef numbers past SIDEDEFS", pastSidedefs, 0, 8, 0,
       {K::kWall, K::kWall, K::kWall, K::kWall, K::kWall, K::kWall, K::kPlain, K::kWall},
       {kFullMapTop, "8 lines, 4 sectors, 3 things"}},
      {"sector numbers past SECTORS", pastSectors, 0, 8, 0,
       {K::kWall, K::kWall, K::kWall, K::kWall, K::kFloorStep, K::kCeilingStep, K::kWall, K::kWall},
       {kFullMapTop, "8 lines, 4 sectors, 3 things"}},
      {"LINEDEFS of odd size", RulesMap(), 13, 8, 0,
       {K::kWall, K::kWall, K::kWall, K::kWall, K::kFloorStep, K::kCeilingStep, K::kPlain, K::kWall},
       {kFullMapTop, "8 lines, 4 sectors, 3 things", "LINEDEFS: 13 bytes past its last record"}},
      {"empty VERTEXES", noVertexes, 0, 0, 8, {},
       {kFullMapTop, "8 lines, 4 sectors, 3 things", "Empty: VERTEXES", "8 lines with unknown vertices"}},
      {"no sides or sectors", noSides, 0, 8, 0, std::vector<K>(8, K::kWall),
       {kFullMapTop, "8 lines, 0 sectors, 3 things", "Empty: SIDEDEFS SECTORS"}},
      {"nothing but a line", nothing, 0, 0, 1, {},
       {kFullMapTop, "1 line, 0 sectors, 0 things", "Empty: VERTEXES SIDEDEFS SECTORS THINGS",
        "1 line with unknown vertices", "Nothing to draw"}},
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

// What the corner says about lumps that are missing, empty, damaged or end
// in part of a record, in whole words, and in the singular for one.
TEST(MapLumpsTest, CaptionNamesEveryFaultInWholeWordsWithinTheRow) {
  using S = MapLumpState;
  const TestMap t = RulesMap();
  const std::vector<uint8_t> vertexes = t.Vertexes(), linedefs = t.Linedefs(), sidedefs = t.Sidedefs(),
                             sectors = t.Sectors(), things = t.Things();
  auto first = [](const std::vector<uint8_t>& bytes, size_t count) {
    return std::span<const uint8_t>(bytes.data(), count);
  };
  struct Case {
    const char* what;
    std::string name;
    MapLumpBytes lumps;
    MapMode mode;
    std::vector<std::string> caption;
  };
  const MapLump none{{}, S::kMissing}, damaged{{}, S::kDamaged};
  const Case cases[] = {
      {"every lump missing", "TEST", {none, none, none, none, none}, MapMode::kFullMap,
       {kFullMapTop, "0 lines, 0 sectors, 0 things", "Missing: VERTEXES LINEDEFS SIDEDEFS", "SECTORS THINGS",
        "Nothing to draw"}},
      {"every lump damaged, a name of eight letters", "ABCDEFGH",
       {damaged, damaged, damaged, damaged, damaged}, MapMode::kComputerMap,
       {"ABCDEFGH  Computer map (TAB: full map)", "0 lines, 0 sectors, 0 things",
        "Damaged (outside the file): VERTEXES", "LINEDEFS SIDEDEFS SECTORS THINGS", "Nothing to draw"}},
      {"one of each, SIDEDEFS cut, VERTEXES damaged", "TEST",
       {damaged, {first(linedefs, 14)}, {first(sidedefs, 59)}, {first(sectors, 26)}, {first(things, 10)}},
       MapMode::kFullMap,
       {kFullMapTop, "1 line, 1 sector, 1 thing", "Damaged (outside the file): VERTEXES",
        "SIDEDEFS: 29 bytes past its last record", "1 line with unknown vertices"}},
      {"empty and missing lumps, every lump cut", "TEST",
       {{first(vertexes, 5)}, {first(linedefs, 15)}, {first(sidedefs, 0)}, none, {first(things, 11)}},
       MapMode::kFullMap,
       {kFullMapTop, "1 line, 0 sectors, 1 thing", "Missing: SECTORS", "Empty: SIDEDEFS",
        "VERTEXES: 1 byte past its last record", "LINEDEFS: 1 byte past its last record",
        "THINGS: 1 byte past its last record", "1 line with unknown vertices"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelMap map = ParseLevelMap(c.name, c.lumps);
    const std::vector<std::string> caption = MapCaption(map, c.mode);
    EXPECT_EQ(caption, c.caption);
    for (const std::string& row : caption) EXPECT_LE(row.size(), 40u) << row;
    // Nothing is taken from a damaged or missing lump.
    if (c.lumps.vertexes.state != S::kRead) {
      EXPECT_TRUE(map.vertices.empty());
    }
  }

  // Every vertex at one point draws a dot, and the corner says why.
  TestMap dot = RulesMap();
  for (auto& vertex : dot.vertices) vertex = {7, -3};
  const LevelMap map = Parse(dot, dot.Linedefs());
  EXPECT_EQ(MapCaption(map),
            (std::vector<std::string>{kFullMapTop, "8 lines, 4 sectors, 3 things", "All vertices at one point"}));
  EXPECT_EQ(MapCaption(Parse(RulesMap(), RulesMap().Linedefs())).size(), 2u);
}

// Palette index -> pixel count of a drawing.
std::map<int, int> Colours(GuardedBitmap& bitmap) {
  std::map<int, int> counts;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ++counts[bitmap.at(x, y)];
  return counts;
}

// Heretic's automap colours as its published source numbers them (am_map.h:
// WALLCOLORS REDS 12*8, FDWALLCOLORS BROWNS 14*8, CDWALLCOLORS YELLOWS 10*8,
// TSWALLCOLORS GRAYS 5*8, YOURCOLORS WHITE 4*8, BACKGROUND PARCH 13*8-1),
// written out here rather than taken from the drawer's table. Its things'
// GREENS 33*8 lies past the palette; the view uses GREENKEY, 220.
constexpr int kHereticWall = 12 * 8, kHereticFloorStep = 14 * 8, kHereticCeilingStep = 10 * 8,
              kHereticPlain = 5 * 8, kHereticPlayer = 4 * 8, kHereticParchment = 13 * 8 - 1, kHereticThing = 220;

TEST(MapDrawerTest, FittedMapFillsTheMarginBoxInTheAutomapColours) {
  const TestMap t = RulesMap();
  const LevelMap map = Parse(t, t.Linedefs());
  const MapView view = FitMapView(map);
  // The 100-unit square: 183 pixels high, centred across.
  EXPECT_DOUBLE_EQ(view.scale, 1.83);
  struct Pixel {
    int x, y;
    int doom, heretic;
  };
  const Pixel pixels[] = {
      // Walls on the margin box's top and bottom rows; the square's sides
      // at columns 159.5 -+ 91.5.
      {160, 8, 176, kHereticWall},
      {160, 191, 176, kHereticWall},
      {68, 100, 176, kHereticWall},
      {251, 100, 176, kHereticWall},
      {67, 100, 0, kHereticParchment},
      {160, 7, 0, kHereticParchment},
      // The pillar's sides: west a floor step, north a ceiling step, east
      // plain, south a secret line shown as a wall.
      {141, 95, 64, kHereticFloorStep},
      {150, 81, 231, kHereticCeilingStep},
      {178, 95, 96, kHereticPlain},
      {170, 118, 176, kHereticWall},
      // Things: player 1's start a white plus of 5, the others green of 3.
      {160, 100, 209, kHereticPlayer},
      {158, 100, 209, kHereticPlayer},
      {162, 100, 209, kHereticPlayer},
      {160, 98, 209, kHereticPlayer},
      {160, 102, 209, kHereticPlayer},
      {161, 101, 0, kHereticParchment},
      {105, 154, 112, kHereticThing},
      {104, 154, 112, kHereticThing},
      {106, 154, 112, kHereticThing},
      {105, 153, 112, kHereticThing},
      {105, 155, 112, kHereticThing},
      {214, 45, 112, kHereticThing},
  };
  GuardedBitmap doom, heretic;
  DrawLevelMap(map, view, kDoomMapColours, doom.data());
  DrawLevelMap(map, view, kHereticMapColours, heretic.data());
  ASSERT_TRUE(doom.GuardsIntact());
  ASSERT_TRUE(heretic.GuardsIntact());
  for (const Pixel& p : pixels) {
    EXPECT_EQ(doom.at(p.x, p.y), p.doom) << p.x << "," << p.y;
    EXPECT_EQ(heretic.at(p.x, p.y), p.heretic) << p.x << "," << p.y;
  }

  // Heretic's colours on its parchment, and no others.
  std::map<int, int> counts = Colours(heretic);
  EXPECT_GT(counts[103], 50000);
  for (int colour : {96, 112, 80, 40, 220, 32}) EXPECT_GT(counts[colour], 0) << colour;
  EXPECT_EQ(counts.size(), 7u);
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

TEST(MapDrawerTest, FittedMapLiesBelowTheCaptionRows) {
  const TestMap t = RulesMap();
  const LevelMap map = Parse(t, t.Linedefs());
  // The 100-unit square from the box's top row to row 191, centred across;
  // the box starts half a cell below the caption, never above the margin.
  struct Case {
    int captionRows, top;
  };
  for (const Case& c : {Case{0, 8}, Case{1, 12}, Case{2, 20}, Case{5, 44}}) {
    SCOPED_TRACE(c.captionRows);
    const MapView view = FitMapView(map, c.captionRows);
    EXPECT_DOUBLE_EQ(view.scale, (191 - c.top) / 100.0);
    GuardedBitmap bitmap;
    DrawLevelMap(map, view, kDoomMapColours, bitmap.data());
    int top = 200, bottom = -1, left = 320, right = -1;
    for (auto [x, y] : bitmap.Lit()) {
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, 191);
    EXPECT_EQ(left + right, 319);
    EXPECT_EQ(bitmap.at(160, c.top), 176);
    // The square's middle is the view's centre, drawn on the box's middle
    // row; zooming keeps its limits relative to this fit, panning the row.
    EXPECT_DOUBLE_EQ(view.centreX, 50);
    EXPECT_DOUBLE_EQ(view.centreY, 50);
    EXPECT_DOUBLE_EQ(view.centreRow, (c.top + 191) / 2.0);
    EXPECT_DOUBLE_EQ(ZoomMapView(map, view, -10, c.captionRows).scale, view.scale / 3.375);
    EXPECT_DOUBLE_EQ(PanMapView(map, view, 40, 0).centreY, view.centreY);
    EXPECT_DOUBLE_EQ(PanMapView(map, view, 40, 40).centreRow, view.centreRow);
  }
}

// Far ends keep their true place: the line from (0, 0) to (10000, 3000) at
// 16 pixels per unit is 160,000 pixels long; seen from its start, middle and
// end it crosses the screen on its own slope, one pixel a column.
TEST(MapDrawerTest, DeepZoomDrawsAFarReachingLineWhereItLies) {
  TestMap t;
  t.vertices = {{0, 0}, {10000, 3000}};
  t.lines = {{0, 1, 1, 0, 0xFFFF}};
  const LevelMap map = Parse(t, t.Linedefs());
  ASSERT_DOUBLE_EQ(ZoomMapView(map, FitMapView(map), 100).scale, 16);
  struct Case {
    double centreX, centreY;
    int firstColumn, lastColumn;  // the columns the line crosses on screen
  };
  const Case cases[] = {{0, 0, 160, 319}, {5000, 1500, 0, 319}, {9990, 2997, 0, 319}, {10000, 3000, 0, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.centreX << "," << c.centreY);
    GuardedBitmap bitmap;
    DrawLevelMap(map, MapView{c.centreX, c.centreY, 16}, kDoomMapColours, bitmap.data());
    ASSERT_TRUE(bitmap.GuardsIntact());
    // The pixels nearest to where the two ends fall.
    const double x0 = std::floor(160 - c.centreX * 16), y0 = std::floor(100 + c.centreY * 16);
    const double x1 = x0 + 160000, y1 = y0 - 48000;
    const auto lit = bitmap.Lit();
    std::set<int> columns;
    for (auto [x, y] : lit) {
      columns.insert(x);
      ASSERT_LE(DistanceFromLine(x, y, x0, y0, x1, y1), 1.0) << x << "," << y;
    }
    EXPECT_EQ(static_cast<int>(lit.size()), c.lastColumn - c.firstColumn + 1);
    EXPECT_EQ(static_cast<int>(columns.size()), c.lastColumn - c.firstColumn + 1);
    EXPECT_EQ(*columns.begin(), c.firstColumn);
    EXPECT_EQ(*columns.rbegin(), c.lastColumn);
  }
}

// The computer map's view: lines flagged 0x80 and things left out, a secret
// line still a wall; the full map draws them as if unflagged.
TEST(MapDrawerTest, ComputerMapLeavesOutNeverShownLinesAndThings) {
  TestMap flagged = RulesMap();
  flagged.lines[0].flags |= 0x80;  // the square's west wall
  flagged.lines[6].flags |= 0x80;  // the pillar's plain east side
  const LevelMap map = Parse(flagged, flagged.Linedefs());
  for (size_t i = 0; i < map.lines.size(); ++i) EXPECT_EQ(map.lines[i].neverOnAutomap, i == 0 || i == 6) << i;
  const MapView view = FitMapView(map, 2);
  GuardedBitmap full, computer;
  DrawLevelMap(map, view, kDoomMapColours, full.data());
  DrawLevelMap(map, view, kDoomMapColours, computer.data(), MapMode::kComputerMap);
  ASSERT_TRUE(computer.GuardsIntact());

  // The same map without the flags, and without the flagged lines and the
  // things, drawn fully.
  const TestMap plain = RulesMap();
  TestMap stripped = RulesMap();
  stripped.lines.erase(stripped.lines.begin() + 6);
  stripped.lines.erase(stripped.lines.begin());
  stripped.things.clear();
  GuardedBitmap unflagged, left;
  DrawLevelMap(Parse(plain, plain.Linedefs()), view, kDoomMapColours, unflagged.data());
  DrawLevelMap(Parse(stripped, stripped.Linedefs()), view, kDoomMapColours, left.data());
  EXPECT_TRUE(full.Pixels() == unflagged.Pixels());
  EXPECT_TRUE(computer.Pixels() == left.Pixels());
  // The secret south side of the pillar stays a wall; the things are gone.
  std::map<int, int> colours = Colours(computer);
  EXPECT_GT(colours[176], 0);
  EXPECT_EQ(colours.count(112) + colours.count(209) + colours.count(96), 0u);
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
      EXPECT_TRUE(map.emptyLumps.empty());
      EXPECT_TRUE(map.damagedLumps.empty());
      EXPECT_TRUE(map.cutRecords.empty());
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
  // THINGS would run on past the end of the file: it is damaged and none of
  // its bytes count.
  EXPECT_EQ(map.thingCount, 0u);
  EXPECT_TRUE(map.things.empty());
  EXPECT_EQ(map.damagedLumps, (std::vector<std::string>{"THINGS"}));
  EXPECT_EQ(map.missingLumps, (std::vector<std::string>{"SIDEDEFS", "SECTORS"}));
  EXPECT_FALSE(FindLevelMap(6, where));

  // An entry whose offset lies past the end of the file is damaged too.
  Put32(wad, directory + 16 * 3, 1u << 30);
  dir.Write("M.WAD", wad);
  LoadWad((dir / "M.WAD").c_str());
  ASSERT_TRUE(FindLevelMap(0, where));
  EXPECT_EQ(ReadLevelMap(where).damagedLumps, (std::vector<std::string>{"VERTEXES", "THINGS"}));
  EXPECT_EQ(ReadLevelMap(where).missingLumps, (std::vector<std::string>{"SIDEDEFS", "SECTORS"}));

  // Level lumps at the very start have no marker and no name.
  Open({{"THINGS", t.Things()}, {"VERTEXES", t.Vertexes()}});
  ASSERT_TRUE(FindLevelMap(1, where));
  EXPECT_EQ(where.marker, -1);
  EXPECT_EQ(ReadLevelMap(where).name, "");
  EXPECT_EQ(MapCaption(ReadLevelMap(where))[0], "Level  Full map (TAB: computer map)");
}

// A directory entry that reaches outside the file gives nothing of its lump
// and is named; one that ends exactly at the file's end, or an empty one
// pointing anywhere, is read as it stands.
TEST_F(MapDirectoryTest, EntriesOutsideTheFileAreDamagedAndGiveNothing) {
  const TestMap t = RulesMap();
  const std::vector<Lump> lumps = t.Lumps("MAP01");
  const std::vector<uint8_t> original = BuildWad(lumps);
  const uint32_t directory = Get32(original, 8);
  const int64_t length = static_cast<int64_t>(original.size());
  auto entryOf = [&](const std::string& name) {
    for (size_t i = 0; i < lumps.size(); ++i)
      if (lumps[i].name == name) return directory + 16 * static_cast<uint32_t>(i);
    return 0u;
  };
  struct Case {
    const char* lump;
    int64_t offset, size;  // -1 in offset: as built
    std::vector<std::string> damaged, empty;
    size_t vertices, lines, things;
  };
  const Case cases[] = {
      {"VERTEXES", -100, 32, {"VERTEXES"}, {}, 0, 0, 3},
      {"LINEDEFS", -1, 10000000, {"LINEDEFS"}, {}, 8, 0, 3},
      {"THINGS", -1, -10, {"THINGS"}, {}, 8, 8, 0},
      {"SECTORS", length - 50, 104, {"SECTORS"}, {}, 8, 8, 3},
      {"SIDEDEFS", int64_t{1} << 30, 240, {"SIDEDEFS"}, {}, 8, 8, 3},
      {"THINGS", int64_t{0x7FFFFFFF}, 0x7FFFFFFF, {"THINGS"}, {}, 8, 8, 0},
      // The last 30 bytes of the file, the directory's, as three things.
      {"THINGS", length - 30, 30, {}, {}, 8, 8, 3},
      {"VERTEXES", -100, 0, {}, {"VERTEXES"}, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lump << " at " << c.offset << ", " << c.size << " bytes");
    std::vector<uint8_t> wad = original;
    const uint32_t entry = entryOf(c.lump);
    ASSERT_NE(entry, 0u);
    if (c.offset != -1) Put32(wad, entry, static_cast<uint32_t>(c.offset));
    Put32(wad, entry + 4, static_cast<uint32_t>(c.size));
    dir.Write("M.WAD", wad);
    LoadWad((dir / "M.WAD").c_str());
    MapLocation where;
    ASSERT_TRUE(FindLevelMap(0, where));
    const LevelMap map = ReadLevelMap(where);
    EXPECT_EQ(map.damagedLumps, c.damaged);
    EXPECT_EQ(map.emptyLumps, c.empty);
    EXPECT_TRUE(map.missingLumps.empty());
    EXPECT_EQ(map.vertices.size(), c.vertices);
    EXPECT_EQ(map.lines.size(), c.lines);
    EXPECT_EQ(map.things.size(), c.things);
    const std::vector<std::string> caption = MapCaption(map);
    const bool named = std::find(caption.begin(), caption.end(),
                                 std::string("Damaged (outside the file): ") + c.lump) != caption.end();
    EXPECT_EQ(named, !c.damaged.empty());
  }
}

// A Hexen-format map (BEHAVIOR in its run, longer linedefs and things) draws
// as its Doom-format twin: Freedoom's MAP01 rewritten in Hexen's layout.
TEST_F(MapDirectoryTest, HexenFormatMapDrawsAsItsDoomTwin) {
  LoadWad(kFreedoom2);
  MapLocation where;
  const int marker = FindLump("MAP01");
  ASSERT_TRUE(FindLevelMap(marker, where));
  const LevelMap doom = ReadLevelMap(where);
  std::vector<Lump> lumps = {{"MAP01", {}}};
  for (int i = where.first; i < where.end; ++i) {
    const std::string name = ResourceDirectory[static_cast<size_t>(i)].name;
    std::vector<uint8_t> bytes = LumpBytes(i);
    if (name == "LINEDEFS") bytes = HexenLinedefs(bytes);
    if (name == "THINGS") bytes = HexenThings(bytes);
    lumps.push_back({name, bytes});
  }
  lumps.push_back({"BEHAVIOR", {'A', 'C', 'S', 0, 8, 0, 0, 0, 0, 0, 0, 0}});
  lumps.push_back({"MAP02", {}});
  Open(lumps);

  // BEHAVIOR belongs to the map as much as its other lumps.
  for (int entry : {0, 3, 11}) {
    ASSERT_TRUE(FindLevelMap(entry, where)) << entry;
    EXPECT_EQ(where.marker, 0);
    EXPECT_EQ(where.end, 12);
  }
  EXPECT_FALSE(FindLevelMap(12, where));
  const LevelMap hexen = ReadLevelMap(where);
  EXPECT_EQ(hexen.format, MapFormat::kHexen);
  EXPECT_EQ(doom.format, MapFormat::kDoom);
  EXPECT_EQ(hexen.linedefCount, doom.linedefCount);
  EXPECT_EQ(hexen.thingCount, doom.thingCount);
  EXPECT_EQ(hexen.skippedLines, 0u);
  EXPECT_TRUE(hexen.cutRecords.empty());
  EXPECT_EQ(MapCaption(hexen), MapCaption(doom));
  int neverShown = 0;
  for (const MapLine& line : hexen.lines) neverShown += line.neverOnAutomap;
  EXPECT_GT(neverShown, 100);
  for (MapMode mode : {MapMode::kFullMap, MapMode::kComputerMap}) {
    GuardedBitmap fromDoom, fromHexen;
    DrawLevelMap(doom, FitMapView(doom, 2), kDoomMapColours, fromDoom.data(), mode);
    DrawLevelMap(hexen, FitMapView(hexen, 2), kDoomMapColours, fromHexen.data(), mode);
    EXPECT_GT(fromHexen.Lit().size(), 2000u);
    EXPECT_TRUE(fromHexen.Pixels() == fromDoom.Pixels());
  }
}

}  // namespace
}  // namespace zeb::testing
