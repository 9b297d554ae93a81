// The palette and colour-map viewers as the browser opens them (RET on
// PLAYPAL and COLORMAP): Freedoom's screens checked by PIL against the WAD's
// own bytes, the keys that step, F3's PNGs, and damaged lumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "zeb/core/palettes.h"
#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/machine.h"
#include "zeb/view/colour_tables.h"

namespace zeb::testing {
namespace {

using namespace std::string_literals;
using platform::Machine;
using Frame = std::vector<uint8_t>;

constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPgUp = 73, kPgDn = 81, kHome = 71, kEnd = 79,
                  kF3 = 61;

// The graphics frames and DACs whenever the program waits for a key on the
// graphics screen and shows something new (an extended key is read in two
// waits), and the text screens.
struct GraphicsRecorder {
  explicit GraphicsRecorder(Driver& driver) {
    driver.presenter().onKeyRead = [this](Machine& m) {
      if (m.videoMode != 0x13) {
        texts.emplace_back(m.textMemory, m.textMemory + 4000);
        graphicsBefore = false;
        return;
      }
      Frame frame(m.vgaMemory, m.vgaMemory + 64000), dac(m.dac, m.dac + 768);
      if (graphicsBefore && frame == frames.back() && dac == dacs.back()) return;
      frames.push_back(std::move(frame));
      dacs.push_back(std::move(dac));
      graphicsBefore = true;
    };
  }
  bool graphicsBefore = false;
  std::vector<Frame> frames, dacs;
  std::vector<Screen> texts;
};

// Screenshots go to the folder while the object lives.
class ScreenshotsTo {
 public:
  explicit ScreenshotsTo(const std::filesystem::path& folder) { setenv("ZEB_SCREENSHOT", folder.c_str(), 1); }
  ~ScreenshotsTo() { unsetenv("ZEB_SCREENSHOT"); }
};

std::vector<std::string> Shots(const std::filesystem::path& folder) {
  std::vector<std::string> shots;
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "zeb-%04d.png", n);
    if (!std::filesystem::exists(folder / name)) return shots;
    shots.push_back((folder / name).string());
  }
}

// The text on graphics row `row` from `column`: the glyphs' pixels in the
// colour of the first one set, the rest of each cell in the ground colour.
bool TextRowShows(const Frame& frame, int column, int row, const std::string& text) {
  const uint8_t ground = frame[199 * 320 + 319];
  int colour = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = platform::VgaFontGlyph(static_cast<uint8_t>(text[i]));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t pixel = frame[(row * 8 + y) * 320 + (column + static_cast<int>(i)) * 8 + x];
        if (!(glyph[y] & (0x80 >> x))) {
          if (pixel != ground) return false;
        } else if (colour < 0) {
          colour = pixel;
        } else if (pixel != colour) {
          return false;
        }
      }
  }
  return colour != ground;
}

// The colour tables of a WAD and the shown palette, read by Python alone.
const char* kWadTables = R"(
import struct, sys
def lump(wad, wanted):
    d = open(wad, "rb").read()
    n, off = struct.unpack_from("<ii", d, 4)
    found = None
    for i in range(n):
        o, s, name = struct.unpack_from("<ii8s", d, off + 16 * i)
        if name.rstrip(b"\0") == wanted: found = d[o:o + s]
    return found
# A palette through the 6-bit DAC, as a screenshot widens it to 8 bits.
def six_bit_shown(palette):
    return [(b >> 2) << 2 | b >> 6 for b in palette]
)";

// For each screenshot of the palette viewer: the number of the PLAYPAL
// palette its colours are (-1 none), or -2 when a cell is not one colour in
// its own index. Cells at gx + 10 * column, gy + 10 * row, 9 pixels square.
const char* kPaletteShots = R"(
from PIL import Image
playpal = lump(sys.argv[1], b"PLAYPAL")
gx, gy = int(sys.argv[2]), int(sys.argv[3])
palettes = [six_bit_shown(playpal[p * 768:(p + 1) * 768]) for p in range(len(playpal) // 768)]
for shot in sys.argv[4:]:
    im = Image.open(shot)
    px = im.load()
    cells = im.size == (320, 200) and im.mode == "P" and all(
        px[gx + c % 16 * 10 + x, gy + c // 16 * 10 + y] == c for c in range(256) for x in range(9) for y in range(9))
    shown = im.getpalette()[:768]
    print(-2 if not cells else next((p for p, pal in enumerate(palettes) if pal == shown), -1))
)";

// For each screenshot of the colour-map viewer: whether every map's row
// (4 pixel rows at gy + 5 * map, 256 cells from gx) holds that map's bytes,
// whether the colours are PLAYPAL's first palette, and the maps marked
// left of the grid.
const char* kColourMapShots = R"(
from PIL import Image
colormap = lump(sys.argv[1], b"COLORMAP")
first = six_bit_shown(lump(sys.argv[1], b"PLAYPAL")[:768])
gx, gy = int(sys.argv[2]), int(sys.argv[3])
maps = len(colormap) // 256
for shot in sys.argv[4:]:
    im = Image.open(shot)
    px = im.load()
    rows = all(px[gx + i, gy + 5 * m + y] == colormap[m * 256 + i] for m in range(maps) for y in range(4) for i in range(256))
    ground = px[319, 199]
    marked = [m for m in range(maps) if px[gx - 6, gy + 5 * m + 1] != ground]
    print(int(rows), int(im.getpalette()[:768] == first), *marked)
)";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FreedoomColourTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    WriteDefaultConfig(dir);
  }
  std::string Check(const char* script, const std::vector<std::string>& shots, int gx, int gy) {
    std::vector<std::string> arguments = {(dir / "DOOM2.WAD").string(), std::to_string(gx), std::to_string(gy)};
    arguments.insert(arguments.end(), shots.begin(), shots.end());
    return Python(dir, std::string(kWadTables) + script, arguments);
  }
  ScratchDir dir;
  ScratchDir shotsDir;
};

TEST_F(FreedoomColourTablesTest, EveryPaletteOfPlaypalAsAGridOfItsColours) {
  Driver driver(dir);
  GraphicsRecorder recorder(driver);
  driver.Keys("playpal").Key(13);
  // Forward with every key that steps on, then back with every key that
  // steps back; at either end a key stays.
  std::vector<int> expected = {0};
  const uint8_t forward[] = {kDown, kPgDn, kRight};
  for (int p = 1; p <= 13; ++p) {
    driver.Extended(forward[p % 3]);
    expected.push_back(p);
  }
  for (auto [key, palette] : {std::pair{kDown, 13}, {kPgUp, 12}, {kUp, 11}, {kLeft, 10}, {kHome, 0}, {kUp, 0},
                              {kEnd, 13}}) {
    driver.Extended(key);
    expected.push_back(palette);
  }
  driver.Key(27);
  {
    ScreenshotsTo to(shotsDir.path());
    driver.Run();
  }
  // A frame, and a screenshot, for every new palette: a key that stays
  // shows the same frame, which is saved once.
  std::vector<int> saved;
  for (int p : expected)
    if (saved.empty() || saved.back() != p) saved.push_back(p);
  // Each palette number the screen says, in the palette it is shown in.
  ASSERT_EQ(recorder.frames.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i)
    EXPECT_TRUE(TextRowShows(recorder.frames[i], 0, 0, "PLAYPAL: palette " + std::to_string(saved[i]) + " (0 to 13)"))
        << i;
  const std::vector<std::string> shots = Shots(shotsDir.path());
  ASSERT_EQ(shots.size(), saved.size());
  const std::vector<std::string> found = Lines(Check(kPaletteShots, shots, kPaletteGridX, kPaletteGridY));
  ASSERT_EQ(found.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(found[i], std::to_string(saved[i])) << shots[i];
  // Back in the browser, on PLAYPAL.
  ASSERT_FALSE(recorder.texts.empty());
  EXPECT_EQ(Text(recorder.texts.back(), 27, 8, 12), "Palette (14)");
}

TEST_F(FreedoomColourTablesTest, ColourMapsAsRowsWithTheCursorsMap) {
  Driver driver(dir);
  GraphicsRecorder recorder(driver);
  driver.Keys("colormap").Key(13);
  std::vector<int> cursors = {0};
  for (auto [key, map] : {std::pair{kUp, 0}, {kDown, 1}, {kRight, 2}, {kPgDn, 10}, {kPgDn, 18}, {kEnd, 33},
                          {kPgDn, 33}, {kUp, 32}, {kPgUp, 24}, {kLeft, 23}, {kHome, 0}}) {
    driver.Extended(key);
    cursors.push_back(map);
  }
  driver.Key(27);
  {
    ScreenshotsTo to(shotsDir.path());
    driver.Run();
  }
  std::vector<int> saved;
  for (int map : cursors)
    if (saved.empty() || saved.back() != map) saved.push_back(map);
  ASSERT_EQ(recorder.frames.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    const int map = saved[i];
    const std::string use = map < 32 ? ": light level " + std::to_string(map) : map == 32 ? ": invulnerability" : "";
    EXPECT_TRUE(TextRowShows(recorder.frames[i], 0, 23, "Map " + std::to_string(map) + use)) << i;
    EXPECT_TRUE(TextRowShows(recorder.frames[i], 0, 0, "COLORMAP: maps 0 to 33")) << i;
  }
  const std::vector<std::string> shots = Shots(shotsDir.path());
  ASSERT_EQ(shots.size(), saved.size());
  const std::vector<std::string> found = Lines(Check(kColourMapShots, shots, kColourMapGridX, kColourMapGridY));
  ASSERT_EQ(found.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(found[i], "1 1 " + std::to_string(saved[i])) << shots[i];
}

// F3 in either viewer, and in the browser, writes what is shown: a palette
// as 16 x 16 pixels in colours 0 to 255, the colour maps as 256 x 34 pixels,
// each in the 8-bit colours the WAD stores.
TEST_F(FreedoomColourTablesTest, F3WritesThePngOfWhatIsShown) {
  const char* kPngCheck = R"(
from PIL import Image
im = Image.open(sys.argv[2])
im.load()
pal = im.getpalette()[:768]
pixels = im.tobytes()
playpal = lump(sys.argv[1], b"PLAYPAL")
if sys.argv[3] == "COLORMAP":
    want_pixels, want_pal = lump(sys.argv[1], b"COLORMAP"), list(playpal[:768])
else:
    p = int(sys.argv[3])
    want_pixels, want_pal = bytes(range(256)), list(playpal[p * 768:(p + 1) * 768])
print(im.size[0], im.size[1], im.mode, int(pixels == want_pixels), int(pal == want_pal))
)";
  struct Case {
    std::string keys;  // after the search; 0 before a scan code
    std::string file, content, size;
  };
  const Case cases[] = {
      {"\r\0P\0P\0P\0P\0P\0=\r\033"s, "PLAYPAL5.PNG", "5", "16 16"},
      {"\0=\r"s, "PLAYPAL0.PNG", "0", "16 16"},  // F3 in the browser: the first palette
      {"\r\0P\0=\r\033"s, "COLORMAP.PNG", "COLORMAP", "256 34"},
      {"\0=\r"s, "COLORMAP.PNG", "COLORMAP", "256 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.keys.size()));
    std::filesystem::remove(dir / c.file);
    Driver driver(dir);
    GraphicsRecorder recorder(driver);
    driver.Keys(c.content == "COLORMAP" ? "colormap" : "playpal").Keys(c.keys);
    driver.Run();
    ASSERT_TRUE(std::filesystem::exists(dir / c.file));
    EXPECT_EQ(Python(dir, std::string(kWadTables) + kPngCheck,
                     {(dir / "DOOM2.WAD").string(), (dir / c.file).string(), c.content}),
              c.size + " P 1 1\n");
    // After the export the viewer shows the same table again.
    if (recorder.frames.size() >= 2) {
      EXPECT_TRUE(recorder.frames.back() == recorder.frames[recorder.frames.size() - 2]);
    }
  }
}

// The bytes of n tables of a kind, each byte telling its table and place.
std::vector<uint8_t> Tables(size_t tableBytes, size_t n, size_t stray = 0) {
  std::vector<uint8_t> bytes(tableBytes * n + stray);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / tableBytes * 13);
  return bytes;
}

// Cut and long lumps: what is whole is shown and the rest is named; a lump
// without a whole table says so; colour maps without a PLAYPAL to show them
// in take the game palette of "Palette choice".
TEST(ColourTablesTest, DamagedAndLongLumps) {
  struct Case {
    std::string name;
    std::vector<Lump> lumps;  // the one viewed is the first
    int paletteChoice;
    std::string keys;
    std::string type, usage;  // the status panel
    int lastShown;            // after the keys; -1: no viewer, a message instead
    std::string text;         // row 1 of a palette, row 0 of colour maps
  };
  const std::string end = "\0O"s;
  const Case cases[] = {
      {"cut palettes", {{"PLAYPAL", Tables(768, 2, 500)}}, 0, end, "Palette (2)", "500 stray bytes", 1,
       "500 stray bytes not shown"},
      {"no whole palette", {{"PLAYPAL", Tables(768, 0, 767)}}, 0, "", "Palette (0)", "767 stray bytes", -1, ""},
      {"cut colour maps", {{"COLORMAP", Tables(256, 3, 17)}, {"PLAYPAL", Tables(768, 1)}}, 0, end,
       "Colour map (3)", "17 stray bytes", 2, "COLORMAP: maps 0 to 2, 17 stray bytes"},
      {"more maps than rows", {{"COLORMAP", Tables(256, 300)}, {"PLAYPAL", Tables(768, 1)}}, 0, end,
       "Colour map (300)", "", 299, "COLORMAP: maps 0 to 299"},
      {"Doom's palette", {{"COLORMAP", Tables(256, 34)}}, 0, "", "Colour map (34)", "", 0, "COLORMAP: maps 0 to 33"},
      {"Heretic's palette", {{"COLORMAP", Tables(256, 34)}}, 1, "", "Colour map (34)", "", 0,
       "COLORMAP: maps 0 to 33"},
      {"no whole map", {{"COLORMAP", Tables(256, 0, 255)}}, 0, "", "Colour map (0)", "255 stray bytes", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", BuildWad(c.lumps));
    dir.Write("ZEB.CFG", {1, 2, 1, 0, 0, 1, 2, 1, 1, 0, static_cast<uint8_t>(c.paletteChoice)});
    Driver driver(dir);
    GraphicsRecorder recorder(driver);
    driver.Key(13).Keys(c.keys).Key(27);
    driver.Run();
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_EQ(Text(recorder.texts.front(), 27, 8, 28), c.type + std::string(28 - c.type.size(), ' '));
    EXPECT_EQ(Text(recorder.texts.front(), 55, 8, 21), c.usage + std::string(21 - c.usage.size(), ' '));
    const bool palettes = c.lumps[0].name == "PLAYPAL";
    if (c.lastShown < 0) {
      EXPECT_TRUE(recorder.frames.empty());
      ASSERT_GE(recorder.texts.size(), 2u);
      EXPECT_NE(Text(recorder.texts[1], 18, 11, 44).find(palettes ? "PLAYPAL holds no whole palette:"
                                                                  : "COLORMAP holds no whole colour map:"),
                std::string::npos);
      continue;
    }
    ASSERT_FALSE(recorder.frames.empty());
    const Frame& frame = recorder.frames.back();
    const Frame& dac = recorder.dacs.back();
    const std::vector<uint8_t>& bytes = c.lumps[0].data;
    const size_t shown = static_cast<size_t>(c.lastShown);
    if (palettes) {
      EXPECT_TRUE(TextRowShows(frame, 0, 1, c.text));
      for (size_t i = 0; i < 768; ++i) ASSERT_EQ(dac[i], bytes[shown * 768 + i] >> 2) << i;
      for (int colour = 0; colour < 256; ++colour)
        ASSERT_EQ(frame[(kPaletteGridY + colour / 16 * 10 + 4) * 320 + kPaletteGridX + colour % 16 * 10 + 4], colour);
      continue;
    }
    EXPECT_TRUE(TextRowShows(frame, 0, 0, c.text));
    // The colours are PLAYPAL's first palette, else the game's.
    if (c.lumps.size() > 1) {
      for (size_t i = 0; i < 768; ++i) ASSERT_EQ(dac[i], c.lumps[1].data[i] >> 2) << i;
    } else {
      EXPECT_EQ(std::memcmp(dac.data(), c.paletteChoice == 1 ? HereticPalette : DoomPalette, 768), 0);
    }
    // The cursor's map is on the screen, marked, with its bytes.
    const ColourMapRows rows = LayOutColourMapRows(bytes.size() / 256, shown);
    const int y = kColourMapGridY + static_cast<int>(shown - rows.first) * rows.pitch;
    ASSERT_LT(y, 23 * 8);
    EXPECT_NE(frame[y * 320 + kColourMapGridX - 6], frame[199 * 320 + 319]);
    EXPECT_EQ(std::memcmp(&frame[y * 320 + kColourMapGridX], &bytes[shown * 256], 256), 0);
    EXPECT_TRUE(TextRowShows(frame, 0, 23, "Map " + std::to_string(shown)));
  }
}

}  // namespace
}  // namespace zeb::testing
