// The map view as the browser opens it: RET on a map's marker or any of its
// lumps, the keys that pan, zoom and fit, the caption, the palettes, and
// the screenshot of Freedoom's MAP01 against an independent drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "tests/map_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/machine.h"
#include "zeb/view/map_directory.h"
#include "zeb/view/map_drawer.h"
#include "zeb/view/viewers.h"

namespace zeb::testing {
namespace {

using platform::Machine;
using platform::Pc;
using Frame = std::vector<uint8_t>;

// The graphics frames on screen whenever the program waits for a key with
// a palette loaded.
void RecordFrames(platform::HeadlessPresenter& presenter, std::vector<Frame>& frames) {
  presenter.onKeyRead = [&frames](Machine& m) {
    if (m.videoMode == 0x13 && std::count(m.dac, m.dac + 768, 0) != 768)
      frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
  };
}

// Whether the text's cells at the top left of row `row` show it in colour
// on black, glyph by glyph.
bool CaptionRowShows(const Frame& frame, int row, const std::string& text, uint8_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = platform::VgaFontGlyph(static_cast<uint8_t>(text[i]));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t want = (glyph[y] & (0x80 >> x)) ? colour : 0;
        if (frame[(row * 8 + y) * 320 + i * 8 + x] != want) return false;
      }
  }
  return true;
}

TEST(MapViewerTest, ReturnOnTheMarkerAndEachLevelLumpShowsTheSameMap) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  Driver driver(dir);
  std::vector<Frame> frames;
  std::vector<Screen> texts;
  driver.presenter().onKeyRead = [&](Machine& m) {
    if (m.videoMode == 0x13)
      frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
    else
      texts.emplace_back(m.textMemory, m.textMemory + 4000);
  };
  // MAP01 is the first entry: RET, leave the view with SPACE, move down.
  for (int i = 0; i < 11; ++i) driver.Key(13).Key(' ').Extended(80);
  driver.Run();
  ASSERT_EQ(frames.size(), 11u);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(frames[i] == frames[0]) << "entry " << i + 1;
  EXPECT_TRUE(CaptionRowShows(frames[0], 0, "MAP01", 4));
  // No message box on the way, and the list is back after each view.
  for (const Screen& s : texts) ASSERT_NE(Text(s, 18, 10, 2), " \332");
  EXPECT_EQ(CursorNumber(texts.back()), 12);
}

class MapViewerKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pc().Reset();
    Pc().SetPresenter(&presenter);
    LoadWad(kFreedoom2);
    LoadPalette(TextPalette);
    Choose("MAP07");
  }
  // Puts the cursor on a map's marker and reads the map.
  void Choose(const char* name) {
    marker = FindLump(name);
    ListTop = marker;
    CursorRow = 2;
    MapLocation where;
    EXPECT_TRUE(FindLevelMap(marker, where));
    map = ReadLevelMap(where);
    rows = static_cast<int>(MapCaption(map).size());
  }
  void TearDown() override {
    Pc().SetPresenter(nullptr);
    SetDefaultSettings();
    ApplyDerivedValues();
  }
  // The frame the drawer gives for a view, without the caption.
  Frame Expected(const MapView& view, const MapColours& colours, MapMode mode = MapMode::kFullMap) {
    Frame frame(64000);
    DrawLevelMap(map, view, colours, frame.data(), mode);
    return frame;
  }
  platform::HeadlessPresenter presenter;
  int marker = -1;
  LevelMap map;
  int rows = 0;  // of the caption
};

// Outside the caption's two rows of cells.
bool BelowCaption(int y) { return y >= 16; }

// Whether pixel (x, y) lies in one of the caption's cells of text.
bool InCaption(const std::vector<std::string>& caption, int x, int y) {
  const size_t row = static_cast<size_t>(y / 8);
  return row < caption.size() && x < 8 * static_cast<int>(caption[row].size());
}

// Every map of both Freedoom IWADs as RET shows it: no pixel of a line or a
// thing of the fitted drawing under the corner's text, and the screen
// outside the text that drawing.
TEST_F(MapViewerKeysTest, EveryFreedoomMapIsWhollyVisibleBelowItsCaption) {
  int maps = 0;
  for (const char* wad : {kFreedoom1, kFreedoom2}) {
    LoadWad(wad);
    for (int i = 0; i < EntryCount; ++i) {
      MapLocation where;
      if (!FindLevelMap(i, where) || where.marker != i) continue;
      ++maps;
      Choose(ResourceDirectory[static_cast<size_t>(i)].name);
      SCOPED_TRACE(map.name);
      std::vector<Frame> frames;
      RecordFrames(presenter, frames);
      presenter.AddKey(27);
      ASSERT_TRUE(ShowLevelMap());
      ASSERT_EQ(frames.size(), 1u);
      const Frame& shown = frames[0];
      const Frame drawn = Expected(FitMapView(map, rows), kDoomMapColours);
      const std::vector<std::string> caption = MapCaption(map);
      int hiddenLinePixels = 0, hiddenThingPixels = 0, otherwise = 0, playerOne = 0;
      for (int at = 0; at < 64000; ++at) {
        playerOne += drawn[at] == 209;
        if (drawn[at] != 0 && shown[at] != drawn[at])
          ++(drawn[at] == 112 || drawn[at] == 209 ? hiddenThingPixels : hiddenLinePixels);
        else if (!InCaption(caption, at % 320, at / 320) && shown[at] != drawn[at])
          ++otherwise;
      }
      EXPECT_EQ(hiddenLinePixels, 0);
      EXPECT_EQ(hiddenThingPixels, 0);
      EXPECT_EQ(otherwise, 0);
      EXPECT_GE(playerOne, 3);
      for (size_t row = 0; row < caption.size(); ++row)
        EXPECT_TRUE(CaptionRowShows(shown, static_cast<int>(row), caption[row], 4)) << caption[row];
    }
  }
  EXPECT_EQ(maps, 68);
}

// Damaged maps: every row of a long caption at its own row of cells (one of
// them exactly 40 cells wide, which moves the BIOS cursor on by itself), and
// what can be drawn fitted below them.
TEST_F(MapViewerKeysTest, LongCaptionsKeepTheirRowsAndTheMapBelowThem) {
  TestMap square;
  square.vertices = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  square.lines = {{0, 1, 1, 0, 0xFFFF}, {1, 2, 1, 0, 0xFFFF}, {2, 3, 1, 0, 0xFFFF}, {3, 0, 1, 0, 0xFFFF}};
  square.sideSectors = {0};
  square.sectors = {{0, 128}};
  square.things = {{50, 50, 1}};
  std::vector<Lump> bare = square.Lumps("MAP01");
  for (Lump& lump : bare)
    if (lump.name != "SECTORS") lump.data.clear();
  std::vector<Lump> cut = square.Lumps("MAP01");
  cut[2].data.resize(cut[2].data.size() + 3, 0);  // LINEDEFS
  struct Case {
    const char* what;
    std::vector<Lump> lumps;
    uint32_t sidedefsClaimed;  // bytes in SIDEDEFS's entry; 0: as built
    std::vector<std::string> caption;
  };
  const Case cases[] = {
      {"empty but SECTORS", bare, 0,
       {"MAP01  Full map (TAB: computer map)", "0 lines, 1 sector, 0 things",
        "Empty: VERTEXES LINEDEFS SIDEDEFS THINGS", "Nothing to draw"}},
      {"SIDEDEFS past the file's end, LINEDEFS cut", cut, 3000,
       {"MAP01  Full map (TAB: computer map)", "4 lines, 1 sector, 1 thing",
        "Damaged (outside the file): SIDEDEFS", "LINEDEFS: 3 bytes past its last record"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> wad = BuildWad(c.lumps);
    ASSERT_EQ(c.lumps[3].name, "SIDEDEFS");
    if (c.sidedefsClaimed != 0) Put32(wad, Get32(wad, 8) + 16 * 3 + 4, c.sidedefsClaimed);
    dir.Write("M.WAD", wad);
    LoadWad((dir / "M.WAD").c_str());
    Choose("MAP01");
    ASSERT_EQ(MapCaption(map), c.caption);
    std::vector<Frame> frames;
    RecordFrames(presenter, frames);
    presenter.AddKey(27);
    ASSERT_TRUE(ShowLevelMap());
    ASSERT_EQ(frames.size(), 1u);
    for (size_t row = 0; row < c.caption.size(); ++row)
      EXPECT_TRUE(CaptionRowShows(frames[0], static_cast<int>(row), c.caption[row], 4)) << c.caption[row];
    // Nothing else in the caption's rows but its text; the rest the drawing.
    const Frame drawn = Expected(FitMapView(map, rows), kDoomMapColours);
    int differing = 0, lit = 0;
    for (int at = 0; at < 64000; ++at) {
      if (InCaption(c.caption, at % 320, at / 320)) continue;
      differing += frames[0][at] != drawn[at];
      lit += drawn[at] != 0;
      if (drawn[at] != 0) {
        ASSERT_GE(at / 320, 8 * rows + 2);
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(lit > 0, c.caption.back() != "Nothing to draw");
  }
}

// TAB shows the computer map's view (Freedoom 2's MAP01 has 180 lines that
// the automap never shows) and goes back; the view stays where it is.
TEST_F(MapViewerKeysTest, TabSwitchesToTheComputerMapAndBack) {
  Choose("MAP01");
  std::vector<Frame> frames;
  RecordFrames(presenter, frames);
  for (int key : {9, int('+'), 9, 27}) presenter.AddKey(static_cast<uint8_t>(key));
  ASSERT_TRUE(ShowLevelMap());
  ASSERT_EQ(frames.size(), 4u);
  const MapView fitted = FitMapView(map, rows), zoomed = ZoomMapView(map, fitted, 1, rows);
  const struct {
    MapView view;
    MapMode mode;
  } expected[] = {{fitted, MapMode::kFullMap},
                  {fitted, MapMode::kComputerMap},
                  {zoomed, MapMode::kComputerMap},
                  {zoomed, MapMode::kFullMap}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::string> caption = MapCaption(map, expected[i].mode);
    ASSERT_EQ(static_cast<int>(caption.size()), rows);
    for (size_t row = 0; row < caption.size(); ++row)
      EXPECT_TRUE(CaptionRowShows(frames[i], static_cast<int>(row), caption[row], 4)) << caption[row];
    const Frame drawn = Expected(expected[i].view, kDoomMapColours, expected[i].mode);
    int differing = 0, things = 0;
    for (int at = 0; at < 64000; ++at) {
      if (InCaption(caption, at % 320, at / 320)) continue;
      differing += frames[i][at] != drawn[at];
      things += frames[i][at] == 112 || frames[i][at] == 209;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(things > 0, expected[i].mode == MapMode::kFullMap);
  }
  EXPECT_EQ(MapCaption(map, MapMode::kComputerMap)[0], "MAP01  Computer map (TAB: full map)");
  // The flagged lines make a difference beyond the things' marks.
  int linesGone = 0;
  for (int at = 16 * 320; at < 64000; ++at)
    linesGone += frames[0][at] != 0 && frames[0][at] != 112 && frames[0][at] != 209 && frames[1][at] == 0;
  EXPECT_GT(linesGone, 500);
}

TEST_F(MapViewerKeysTest, ArrowsPanPlusAndMinusZoomHomeFitsOtherKeysLeave) {
  std::vector<Frame> frames;
  std::vector<std::vector<uint8_t>> palettes;
  presenter.onKeyRead = [&](Machine& m) {
    if (m.videoMode != 0x13) return;
    frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000);
    palettes.emplace_back(m.dac, m.dac + 768);
  };
  presenter.AddExtendedKey(77);  // Right
  presenter.AddKey('+');
  presenter.AddKey('+');
  presenter.AddExtendedKey(72);  // Up
  presenter.AddKey('-');
  presenter.AddExtendedKey(75);  // Left
  presenter.AddExtendedKey(80);  // Down
  presenter.AddExtendedKey(71);  // Home
  presenter.AddExtendedKey(59);  // F1: leaves, and is taken whole
  presenter.AddKey('x');
  ASSERT_TRUE(ShowLevelMap());
  EXPECT_EQ(CurrentEntry, marker);
  EXPECT_EQ(Pc().ReadKey(), 'x');
  EXPECT_EQ(Pc().videoMode, 0x03);
  EXPECT_EQ(std::memcmp(Pc().dac, TextPalette, 768), 0);

  // One frame per key read; an extended key is two reads of one frame.
  std::vector<Frame> shown;
  for (size_t i = 0; i < frames.size(); ++i)
    if (i == 0 || frames[i] != frames[i - 1] || palettes[i] != palettes[i - 1]) shown.push_back(frames[i]);
  ASSERT_EQ(shown.size(), 9u);
  for (const auto& palette : palettes) EXPECT_EQ(std::memcmp(palette.data(), DoomPalette, 768), 0);

  // The pan moves the picture 40 pixels left, the zoom keeps the centre.
  int same = 0, lit = 0;
  for (int y = 16; y < 200; ++y)
    for (int x = 0; x < 280; ++x)
      if (shown[1][y * 320 + x] != 0) {
        ++lit;
        same += shown[1][y * 320 + x] == shown[0][y * 320 + x + 40];
      }
  EXPECT_GT(lit, 1000);
  EXPECT_GE(same, lit * 99 / 100);

  ASSERT_EQ(rows, 2);
  MapView view = FitMapView(map, rows);
  const MapView fitted = view;
  std::vector<MapView> views = {view};
  views.push_back(view = PanMapView(map, view, 40, 0));
  views.push_back(view = ZoomMapView(map, view, 1, rows));
  views.push_back(view = ZoomMapView(map, view, 1, rows));
  views.push_back(view = PanMapView(map, view, 0, -40));
  views.push_back(view = ZoomMapView(map, view, -1, rows));
  views.push_back(view = PanMapView(map, view, -40, 0));
  views.push_back(view = PanMapView(map, view, 0, 40));
  views.push_back(fitted);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const Frame expected = Expected(views[i], kDoomMapColours);
    int differing = 0;
    for (int at = 0; at < 64000; ++at) differing += BelowCaption(at / 320) && shown[i][at] != expected[at];
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(CaptionRowShows(shown[i], 0, MapCaption(map)[0], 4));
    EXPECT_TRUE(CaptionRowShows(shown[i], 1, MapCaption(map)[1], 4));
  }
  EXPECT_TRUE(shown.back() == shown.front());
}

TEST_F(MapViewerKeysTest, LeavingKeysAndTheHereticPalette) {
  Settings[kPaletteChoice] = 1;
  for (int key : {27, int(' '), int('H'), 13}) {
    SCOPED_TRACE(int(key));
    std::vector<Frame> frames;
    RecordFrames(presenter, frames);
    presenter.AddKey(static_cast<uint8_t>(key));
    presenter.AddKey('y');
    ASSERT_TRUE(ShowLevelMap());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Pc().ReadKey(), 'y');
    // Heretic's automap colours on its parchment, in Heretic's palette.
    const Frame expected = Expected(FitMapView(map, rows), kHereticMapColours);
    for (int at = 16 * 320; at < 64000; ++at) ASSERT_EQ(frames[0][at], expected[at]) << at;
    EXPECT_TRUE(CaptionRowShows(frames[0], 0, "MAP07", 35));
  }
  // The palette at the key read was Heretic's.
  presenter.onKeyRead = [](Machine& m) { EXPECT_EQ(std::memcmp(m.dac, HereticPalette, 768), 0); };
  presenter.AddKey(27);
  ShowLevelMap();

  // An entry outside any map shows nothing.
  ListTop = FindLump("PLAYPAL");
  presenter.onKeyRead = [](Machine&) { ADD_FAILURE() << "a key was read"; };
  EXPECT_FALSE(ShowLevelMap());
  EXPECT_EQ(Pc().videoMode, 0x03);
}

// The independent drawing's figures for a screenshot of a map's fitted view
// (tests/tools/map_model.py), each held to what the view promises.
// The model steps evenly along a line where the view takes Bresenham's
// pixels, so a few per cent of its pixels sit one off (the stray count holds
// them to that).
void ExpectModelAgrees(const char* wad, const std::string& mapName, const std::filesystem::path& shot,
                       bool computerMap, int litPercent = 98) {
  SCOPED_TRACE(mapName + (computerMap ? ", computer map" : ""));
  std::istringstream out(Shell(std::string("/usr/bin/python3 ") + ZEB_SOURCE_DIR + "/tests/tools/map_model.py " +
                               wad + " " + mapName + " '" + shot.string() + "'" + (computerMap ? " computer" : "")));
  std::map<std::string, long> figures;
  std::string key;
  long value;
  while (out >> key >> value) figures[key] = value;
  ASSERT_EQ(figures.size(), 8u) << out.str();
  EXPECT_GT(figures["model_line_pixels"], computerMap ? 2000 : 3000);
  EXPECT_GE(figures["lit_model_pixels"] * 100, figures["model_line_pixels"] * litPercent);
  EXPECT_EQ(figures["hidden_line_pixels"], 0);
  EXPECT_EQ(figures["hidden_things"], 0);
  EXPECT_EQ(figures["stray_pixels"], 0);
  EXPECT_EQ(figures["foreign_pixels"], 0);
  EXPECT_EQ(figures["thing_mismatches"], 0);
  EXPECT_EQ(figures["palette_matches"], 1);
}

TEST(MapViewerScreenshotTest, Freedoom2Map01MatchesAnIndependentDrawing) {
  ScratchDir dir, shots;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  setenv("ZEB_SCREENSHOT", shots.path().c_str(), 1);
  Driver driver(dir);
  driver.Keys("map01").Key(13).Key(9).Extended(77).Key(27);
  driver.Run();
  unsetenv("ZEB_SCREENSHOT");
  // The fitted map, the computer map's view of it and that view panned,
  // each saved once.
  EXPECT_TRUE(std::filesystem::exists(shots / "zeb-0001.png"));
  EXPECT_TRUE(std::filesystem::exists(shots / "zeb-0002.png"));
  EXPECT_TRUE(std::filesystem::exists(shots / "zeb-0003.png"));
  EXPECT_FALSE(std::filesystem::exists(shots / "zeb-0004.png"));
  ExpectModelAgrees(kFreedoom2, "MAP01", shots / "zeb-0001.png", false);
  ExpectModelAgrees(kFreedoom2, "MAP01", shots / "zeb-0002.png", true);
}

// The maps whose north wall (MAP29) and player 1 start (MAP09) the corner's
// text once covered, Freedoom 1's first, and MAP24, whose things sit on
// exact half pixels where a fit that moves the view's centre by a division
// slips a row, against the independent drawing.
TEST_F(MapViewerKeysTest, MapsOnceUnderTheCaptionMatchAnIndependentDrawing) {
  ScratchDir shots;
  setenv("ZEB_SCREENSHOT", shots.path().c_str(), 1);
  const struct {
    const char* wad;
    const char* name;
    int litPercent;  // MAP24 has the most lines at slopes where the two ways part
  } shown[] = {{kFreedoom2, "MAP29", 98}, {kFreedoom2, "MAP09", 98}, {kFreedoom1, "E1M1", 98}, {kFreedoom2, "MAP24", 97}};
  for (const auto& entry : shown) {
    LoadWad(entry.wad);
    Choose(entry.name);
    presenter.AddKey(27);
    ASSERT_TRUE(ShowLevelMap());
  }
  unsetenv("ZEB_SCREENSHOT");
  ASSERT_FALSE(std::filesystem::exists(shots / "zeb-0005.png"));
  int number = 0;
  for (auto [wad, name, litPercent] : shown) {
    char file[16];
    std::snprintf(file, sizeof file, "zeb-%04d.png", ++number);
    ExpectModelAgrees(wad, name, shots / file, false, litPercent);
  }
}

}  // namespace
}  // namespace zeb::testing
