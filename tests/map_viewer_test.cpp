// The map view as the browser opens it: RET on a map's marker or any of its
// lumps, the keys that pan, zoom and fit, the caption, the palettes, and
// the screenshot of Freedoom's MAP01 against an independent drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/machine.h"
#include "zeb/view/map_directory.h"
#include "zeb/view/map_drawer.h"
#include "zeb/view/palettes.h"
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
    marker = FindLump("MAP07");
    ListTop = marker;
    CursorRow = 2;
    MapLocation where;
    EXPECT_TRUE(FindLevelMap(marker, where));
    map = ReadLevelMap(where);
  }
  void TearDown() override {
    Pc().SetPresenter(nullptr);
    SetDefaultSettings();
    ApplyDerivedValues();
  }
  // The frame the drawer gives for a view, with the caption over it.
  Frame Expected(const MapView& view, const MapColours& colours) {
    Frame frame(64000);
    DrawLevelMap(map, view, colours, frame.data());
    return frame;
  }
  platform::HeadlessPresenter presenter;
  int marker = -1;
  LevelMap map;
};

// Outside the caption's two rows of cells.
bool BelowCaption(int y) { return y >= 16; }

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

  MapView view = FitMapView(map);
  const MapView fitted = view;
  std::vector<MapView> views = {view};
  views.push_back(view = PanMapView(map, view, 40, 0));
  views.push_back(view = ZoomMapView(map, view, 1));
  views.push_back(view = ZoomMapView(map, view, 1));
  views.push_back(view = PanMapView(map, view, 0, -40));
  views.push_back(view = ZoomMapView(map, view, -1));
  views.push_back(view = PanMapView(map, view, -40, 0));
  views.push_back(view = PanMapView(map, view, 0, 40));
  views.push_back(fitted);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const Frame expected = Expected(views[i], kDoomMapColours);
    int differing = 0;
    for (int at = 0; at < 64000; ++at) differing += BelowCaption(at / 320) && shown[i][at] != expected[at];
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(CaptionRowShows(shown[i], 0, "MAP07", 4));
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
    const Frame expected = Expected(FitMapView(map), kHereticMapColours);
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

TEST(MapViewerScreenshotTest, Freedoom2Map01MatchesAnIndependentDrawing) {
  ScratchDir dir, shots;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  setenv("ZEB_SCREENSHOT", shots.path().c_str(), 1);
  Driver driver(dir);
  driver.Keys("map01").Key(13).Extended(77).Key(27);
  driver.Run();
  unsetenv("ZEB_SCREENSHOT");
  // The fitted map and the panned one, each saved once.
  EXPECT_TRUE(std::filesystem::exists(shots / "zeb-0001.png"));
  EXPECT_TRUE(std::filesystem::exists(shots / "zeb-0002.png"));
  EXPECT_FALSE(std::filesystem::exists(shots / "zeb-0003.png"));

  std::istringstream out(Shell(std::string("/usr/bin/python3 ") + ZEB_SOURCE_DIR + "/tests/tools/map_model.py " +
                               kFreedoom2 + " MAP01 '" + (shots / "zeb-0001.png").string() + "'"));
  std::map<std::string, long> figures;
  std::string key;
  long value;
  while (out >> key >> value) figures[key] = value;
  ASSERT_EQ(figures.size(), 6u) << out.str();
  EXPECT_GT(figures["model_line_pixels"], 3000);
  EXPECT_GE(figures["lit_model_pixels"] * 100, figures["model_line_pixels"] * 98);
  EXPECT_EQ(figures["stray_pixels"], 0);
  EXPECT_EQ(figures["foreign_pixels"], 0);
  EXPECT_EQ(figures["thing_mismatches"], 0);
  EXPECT_EQ(figures["palette_matches"], 1);
}

}  // namespace
}  // namespace zeb::testing
