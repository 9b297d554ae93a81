// The viewers as the browser opens them, through the headless presenter:
// the graphics screen and its palettes, the hex dump, the text screens, and
// the screenshots of the graphics screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tests/image_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/screenshot.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"
#include "zeb/view/hex_dump.h"
#include "zeb/view/viewers.h"

namespace zeb::testing {
namespace {

using platform::Machine;
using platform::Pc;

// A PWAD of the given lumps.
std::vector<uint8_t> MakeWad(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps) {
  // Builds the PWAD in one pass: each lump's bytes go right after the 12-byte header, in order,
  // while its 16-byte directory record (offset, size, 8-byte name) collects apart. Example: lumps
  // EMPTY (0 bytes) and DATA (100 bytes) both get offset 12, and the directory lands at 112 with a
  // count of 2.
  std::vector<uint8_t> wad = {'P', 'W', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> directory;
  // Appends v little-endian, lowest byte first, the WAD's byte order.
  auto le32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (const auto& [name, bytes] : lumps) {
    le32(directory, static_cast<uint32_t>(wad.size()));
    le32(directory, static_cast<uint32_t>(bytes.size()));
    std::string padded = name;
    // Cuts names longer than 8 bytes and pads shorter ones with NULs up to the fixed 8.
    padded.resize(8, '\0');
    directory.insert(directory.end(), padded.begin(), padded.end());
    wad.insert(wad.end(), bytes.begin(), bytes.end());
  }
  // The header's count and directory offset are filled only here, since the offset is the end of
  // the last lump.
  uint32_t count = static_cast<uint32_t>(lumps.size()), at = static_cast<uint32_t>(wad.size());
  std::memcpy(&wad[4], &count, 4);
  std::memcpy(&wad[8], &at, 4);
  wad.insert(wad.end(), directory.begin(), directory.end());
  return wad;
}

// Each test starts from a reset machine drawn by the headless presenter, with Freedoom 2 loaded
// and the text palette in the DAC. TearDown undoes what the tests change: the settings and the
// palettes derived from them, and ZEB_SCREENSHOT.
class ViewersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pc().Reset();
    Pc().SetPresenter(&presenter);
    LoadWad(kFreedoom2);
    LoadPalette(TextPalette);
  }
  void TearDown() override {
    Pc().SetPresenter(nullptr);
    SetDefaultSettings();
    ApplyDerivedValues();
    unsetenv("ZEB_SCREENSHOT");
  }
  // After this, the viewers work on entry index: ShowGraphic below leaves CurrentEntry equal to
  // it.
  void PointAt(int index) {
    ListTop = static_cast<int16_t>(index);
    CursorRow = 2;
  }
  platform::HeadlessPresenter presenter;
};

TEST_F(ViewersTest, ShowGraphicCentresAndWaitsWithTheGamePalette) {
  struct Case {
    const char* name;
    int kind;
    int paletteChoice;
  };
  // Sprites and TITLEPIC are drawn as kind 1 with the Doom palette; the flat is kind 2 with
  // palette choice 1, the Heretic one.
  for (const Case& c : {Case{"TROOA1", 1, 0}, Case{"FLOOR0_1", 2, 1}, Case{"TITLEPIC", 1, 0}}) {
    SCOPED_TRACE(c.name);
    int index = FindLump(c.name);
    ASSERT_GE(index, 0);
    Settings[kPaletteChoice] = static_cast<uint8_t>(c.paletteChoice);
    GraphicKind = static_cast<int16_t>(c.kind);
    PointAt(index);
    std::vector<uint8_t> expected(64000, 0);
    std::vector<uint8_t> lump = LumpBytes(index);
    // A 64x64 flat is centred by hand: (320 - 64) / 2 = 128 and (200 - 64) / 2 = 68. Other
    // pictures use kCentre.
    if (c.kind == 2)
      DrawPictureData(lump.data(), static_cast<int32_t>(lump.size()), 128, 68, 0, 0, 320, 200, expected.data());
    else
      DrawPictureData(lump.data(), static_cast<int32_t>(lump.size()), kCentre, kCentre, 0, 0, 320, 200,
                      expected.data());

    // Only the first key read is checked, since that is when the picture is on screen: mode 13h,
    // the chosen palette and the whole 64000-byte frame.
    int reads = 0;
    presenter.onKeyRead = [&](Machine& m) {
      if (reads++ > 0) return;
      EXPECT_EQ(m.videoMode, 0x13);
      EXPECT_EQ(std::memcmp(m.dac, c.paletteChoice ? HereticPalette : DoomPalette, 768), 0);
      EXPECT_EQ(std::memcmp(m.vgaMemory, expected.data(), 64000), 0);
    };
    // The extended key is queued as 0 then 72. The viewer ends on the 0 and leaves 72 for the
    // browser, which is why reads is 1 and ReadKey then returns 72.
    presenter.AddExtendedKey(72);  // Up: the viewer takes the 0 only
    ShowGraphic();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(CurrentEntry, index);
    // Leaving the viewer restores mode 03h and the text palette.
    EXPECT_EQ(Pc().videoMode, 0x03);
    EXPECT_EQ(std::memcmp(Pc().dac, TextPalette, 768), 0);
    EXPECT_EQ(Pc().ReadKey(), 72);
  }
}

TEST_F(ViewersTest, ModeSwitchesAndPaletteTables) {
  // Entering graphics clears the screen and blacks out the DAC, so nothing
  // shows until the game palette is loaded.
  Pc().dac[100] = 9;
  EnterGraphicsMode();
  EXPECT_EQ(Pc().videoMode, 0x13);
  // The DAC and all 320x200 bytes of VGA memory are zero straight after the switch.
  EXPECT_EQ(std::count(Pc().dac, Pc().dac + 768, 0), 768);
  EXPECT_EQ(std::count(Pc().vgaMemory, Pc().vgaMemory + 64000, 0), 64000);
  Settings[kPaletteChoice] = 1;
  LoadGamePalette();
  EXPECT_EQ(std::memcmp(Pc().dac, HereticPalette, 768), 0);
  LeaveGraphicsMode();
  EXPECT_EQ(Pc().videoMode, 0x03);
  EXPECT_EQ(std::memcmp(Pc().dac, TextPalette, 768), 0);

  // Doom's palette is Freedoom's PLAYPAL in 6 bits; 247 follows the setting.
  std::vector<uint8_t> playpal = LumpBytes(FindLump("PLAYPAL"));
  // With setting 1 or 2, every Doom colour but 247 is PLAYPAL divided by 4, from 8 to 6 bits per
  // channel. Colour 247 in both game palettes is black under 1 and (0, 63, 63) under 2.
  for (uint8_t setting : {1, 2}) {
    Settings[kWindowAndRealPalette] = setting;
    ApplyDerivedValues();
    for (int i = 0; i < 768; ++i) {
      if (i / 3 != 247) {
        ASSERT_EQ(DoomPalette[i], playpal[i] / 4) << i;
      }
    }
    const uint8_t background[3] = {0, uint8_t(setting == 2 ? 63 : 0), uint8_t(setting == 2 ? 63 : 0)};
    EXPECT_EQ(std::memcmp(DoomPalette + 247 * 3, background, 3), 0);
    EXPECT_EQ(std::memcmp(HereticPalette + 247 * 3, background, 3), 0);
  }
  const uint8_t white[3] = {63, 63, 63};
  EXPECT_EQ(std::memcmp(DoomPalette + 4 * 3, white, 3), 0);
  EXPECT_EQ(std::memcmp(HereticPalette + 35 * 3, white, 3), 0);
  struct Entry {
    int index;
    uint8_t r, g, b;
  };
  // Expected text palette entries as 6-bit RGB, checked one by one below.
  const Entry text[] = {{0, 0, 0, 0},    {1, 0, 0, 25},    {2, 0, 42, 0},    {3, 0, 42, 42},   {4, 42, 0, 0},
                        {5, 42, 0, 42},  {20, 57, 35, 35}, {7, 34, 34, 34},  {56, 0, 0, 13},   {57, 0, 0, 55},
                        {58, 0, 34, 13}, {59, 0, 34, 55},  {60, 34, 0, 13},  {61, 34, 0, 55},  {62, 34, 34, 13},
                        {63, 55, 55, 55}, {6, 42, 42, 0},  {8, 0, 0, 21},    {15, 57, 57, 57}, {55, 55, 38, 28}};
  for (const Entry& e : text) {
    const uint8_t rgb[3] = {e.r, e.g, e.b};
    EXPECT_EQ(std::memcmp(TextPalette + e.index * 3, rgb, 3), 0) << e.index;
  }
  // Entries beyond the table follow PLAYPAL too, as entry 100 shows.
  EXPECT_EQ(TextPalette[100 * 3], playpal[100 * 3] / 4);
  EXPECT_EQ(std::count(BlackPalette, BlackPalette + 768, 0), 768);
}

// Open writes a two-lump WAD, EMPTY at 0 and DATA at 1, reads its directory and points at DATA.
// Run queues the keys and then ESC, and keeps the 4000 bytes of 80x25 text memory (character and
// attribute) seen at each read. That gives one screen more than the keys: the first shows the
// opening page, and each later one shows the page after the key before it.
class HexDumpTest : public ViewersTest {
 protected:
  void Open(const std::vector<uint8_t>& lump) {
    dir.Write("T.WAD", MakeWad({{"EMPTY", {}}, {"DATA", lump}}));
    OpenWad = platform::DosFile::Open((dir / "T.WAD").string(), "rb");
    ReadWadDirectory();
    PointAt(1);
  }
  // Text memory at each key read.
  std::vector<std::vector<uint8_t>> Run(const std::string& keys) {
    std::vector<std::vector<uint8_t>> screens;
    presenter.onKeyRead = [&](Machine& m) { screens.emplace_back(m.textMemory, m.textMemory + 4000); };
    presenter.AddKeys(keys);
    presenter.AddKey(27);
    HexDump();
    return screens;
  }
  ScratchDir dir;
};

TEST_F(HexDumpTest, PageLayout) {
  std::vector<uint8_t> lump(100);
  for (int i = 0; i < 100; ++i) lump[i] = static_cast<uint8_t>(i * 7);
  // The first bytes are picked to test the Ascii column: 41h, the space, 00h and B3h.
  lump[0] = 0x41, lump[1] = 0x20, lump[2] = 0x00, lump[3] = 0xB3;
  Open(lump);
  auto screens = Run("");
  ASSERT_EQ(screens.size(), 1u);
  const uint8_t* s = screens[0].data();
  EXPECT_EQ(ScreenRow(s, 0), "\332" + std::string(78, '\304') + "\277");
  EXPECT_EQ(ScreenRow(s, 1), "\263 Hex dump                                                DATA       100 bytes \263");
  std::string heading = "\263" + std::string(78, ' ') + "\263";
  const std::string title = "Offset  Hex                                              Ascii";
  heading.replace(3, title.size(), title);
  EXPECT_EQ(ScreenRow(s, 3), heading);
  EXPECT_EQ(ScreenRow(s, 4).substr(0, 28), "\263       0  41 20 00 B3 1C 23");
  // Bytes above 20h show as characters; 20h, 1Ch and 00h leave the blank.
  EXPECT_EQ(ScreenRow(s, 4).substr(58, 8), "  A  \263 #");
  // Line two starts at offset 16: 16 * 7 = 112 = 70h and 17 * 7 = 119 = 77h.
  EXPECT_EQ(ScreenRow(s, 5).substr(0, 16), "\263      16  70 77");
  // Line seven holds the last 4 of the 100 bytes: 96 * 7 = 672, which wraps to A0h. The rest of
  // the row stays blank.
  EXPECT_EQ(ScreenRow(s, 10).substr(0, 22), "\263      96  A0 A7 AE B5");
  EXPECT_EQ(ScreenRow(s, 10).substr(22), std::string(38, ' ') + "\240\247\256\265" + std::string(15, ' ') + "\263");
  EXPECT_EQ(ScreenRow(s, 11), "\263" + std::string(78, ' ') + "\263");
  EXPECT_EQ(ScreenRow(s, 24), "\300" + std::string(78, '\304') + "\331");
  // Attributes carry the background colour in the high nibble and the foreground in the low one,
  // so 1Fh is bright white on blue and 0Fh is bright white on black.
  EXPECT_EQ(ScreenAttr(s, 0, 5), 0x1F);
  EXPECT_EQ(ScreenAttr(s, 1, 1), 0x11);
  EXPECT_EQ(ScreenAttr(s, 60, 4), 0x0F);
  EXPECT_EQ(ScreenAttr(s, 79, 12), 0x1F);
  EXPECT_EQ(Pc().cursorColumn, 1);
}

TEST_F(HexDumpTest, ScrollingKeys) {
  auto offsetOfFirstLine = [](const std::vector<uint8_t>& screen) { return std::stoi(ScreenRow(screen.data(), 4).substr(1, 8)); };
  struct Case {
    int size;
    std::string keys;
    std::vector<int> offsets;  // first line after each key
  };
  // Key letters are the second bytes of extended keys, P being Down as below. Each offsets list
  // holds one entry more than the keys. In the 2000-byte case, each Q moves 288 bytes (18 lines),
  // but the sixth stops at 1696 instead of 1728.
  const Case cases[] = {
      {330, "PPPHOGQIxP", {0, 16, 32, 32, 16, 16, 0, 32, 0, 0, 16}},
      {100, "POQ", {0, 0, 0, 0}},
      {2000, "QQQQQQQOIIG", {0, 288, 576, 864, 1152, 1440, 1696, 1696, 1696, 1408, 1120, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> lump(c.size, 1);
    Open(lump);
    auto screens = Run(c.keys);
    ASSERT_EQ(screens.size(), c.offsets.size());
    for (size_t i = 0; i < screens.size(); ++i) EXPECT_EQ(offsetOfFirstLine(screens[i]), c.offsets[i]) << c.size << " " << i;
  }
  // An extended Down arrives as 0 and P: the 0 does nothing.
  Open(std::vector<uint8_t>(330, 1));
  // AddExtendedKey queues 0 and P: the screen after the 0 still starts at 0, and only the one
  // after P starts at 16.
  presenter.AddExtendedKey(80);
  auto screens = Run("");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(offsetOfFirstLine(screens[2]), 16);
  // A resource of 0 bytes has an empty page and every key but ESC does nothing.
  Open({});
  PointAt(0);
  screens = Run("PQOH");
  EXPECT_EQ(ScreenRow(screens.back().data(), 4), "\263" + std::string(78, ' ') + "\263");
}

// A record claiming 2^31 - 1 bytes still pages to its end.
TEST_F(HexDumpTest, TheLargestSizeStillPages) {
  struct Case {
    std::string keys;
    int64_t offset;  // HexViewOffset after the keys
  };
  // 2^31 - 1 rounded up to a whole line of 16 is 2^31. The sum is done in 64 bits so that it
  // cannot overflow. The End cases stand 304 bytes (19 lines) before it.
  const int64_t end = (int64_t{INT32_MAX} + 15) / 16 * 16;
  const Case cases[] = {
      {"Q", 288},
      {"O", end - 304},
      {"OI", end - 304 - 288},
      {"OH", end - 304 - 16},
      {"OQP", end - 304},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> wad = MakeWad({{"EMPTY", {}}, {"DATA", std::vector<uint8_t>(64, 0x41)}});
    // Reads the directory offset little-endian from header bytes 8 to 11, then puts INT32_MAX into
    // the size field of the second record (16 bytes in, 4 past its offset). The file itself keeps
    // only 64 bytes of data.
    const size_t directory = wad[8] | wad[9] << 8 | wad[10] << 16 | static_cast<size_t>(wad[11]) << 24;
    for (int i = 0; i < 4; ++i) wad[directory + 16 + 4 + i] = static_cast<uint8_t>(INT32_MAX >> (8 * i));
    dir.Write("T.WAD", wad);
    OpenWad = platform::DosFile::Open((dir / "T.WAD").string(), "rb");
    ReadWadDirectory();
    PointAt(1);
    auto screens = Run(c.keys);
    EXPECT_EQ(HexViewOffset, c.offset) << c.keys;
  }
}

TEST_F(ViewersTest, TextScreenShowsTheResourceInTheBiosColours) {
  int index = FindLump("ENDOOM");
  ASSERT_GE(index, 0);
  std::vector<uint8_t> endoom = LumpBytes(index);
  ASSERT_EQ(endoom.size(), 4000u);
  CurrentEntry = index;
  bool checked = false;
  presenter.onKeyRead = [&](Machine& m) {
    checked = true;
    EXPECT_EQ(std::memcmp(m.textMemory, endoom.data(), 4000), 0);
    EXPECT_EQ(m.cursorColumn, 0);
    EXPECT_EQ(m.cursorRow, 24);
    // Colour 20's red is 42 here, while the text palette's entry 20 has 57.
    EXPECT_EQ(m.dac[20 * 3], 42);  // brown as the BIOS sets it, not the text palette's
  };
  presenter.AddKey('x');
  ShowTextScreen();
  EXPECT_TRUE(checked);
  EXPECT_EQ(std::memcmp(Pc().dac, TextPalette, 768), 0);

  // Larger resources show their first 4000 bytes; smaller ones leave the
  // rest of the cleared screen.
  ScratchDir dir;
  // The 5000-byte lump fills all 4000 bytes of the screen. The 10-byte one writes up to index 9,
  // and index 3999, an attribute byte, keeps the cleared screen's 07h.
  std::vector<uint8_t> big(5000, 0x4E), small(10, 0x41);
  dir.Write("T.WAD", MakeWad({{"ENDBIG", big}, {"ENDSMALL", small}}));
  OpenWad = platform::DosFile::Open((dir / "T.WAD").string(), "rb");
  ReadWadDirectory();
  for (int entry : {0, 1}) {
    CurrentEntry = entry;
    std::vector<uint8_t> seen;
    presenter.onKeyRead = [&](Machine& m) { seen.assign(m.textMemory, m.textMemory + 4000); };
    presenter.AddKey(13);
    ShowTextScreen();
    ASSERT_EQ(seen.size(), 4000u);
    EXPECT_EQ(seen[3999], entry == 0 ? 0x4E : 0x07);
    EXPECT_EQ(seen[9], entry == 0 ? 0x4E : 0x41);
  }
}

TEST_F(ViewersTest, ScreenshotsOfEachNewGraphicsFrame) {
  ScratchDir dir;
  setenv("ZEB_SCREENSHOT", dir.path().c_str(), 1);
  GraphicKind = 1;
  std::vector<std::vector<uint8_t>> frames;
  presenter.onKeyRead = [&](Machine& m) { frames.emplace_back(m.vgaMemory, m.vgaMemory + 64000); };
  // SKULA1 twice and then PLAYA1 makes two files only: the repeat of an unchanged frame saves
  // nothing.
  for (const char* name : {"SKULA1", "SKULA1", "PLAYA1"}) {
    PointAt(FindLump(name));
    presenter.AddKey(' ');
    ShowGraphic();
  }
  // Text mode and a black palette are never saved.
  presenter.AddKeys("ab");
  Pc().ReadKey();
  EnterGraphicsMode();
  Pc().ReadKey();
  LeaveGraphicsMode();

  EXPECT_TRUE(std::filesystem::exists(dir / "zeb-0001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "zeb-0002.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "zeb-0003.png"));
  DecodedImage png = DecodeWithPil(dir, "zeb-0002.png");
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  EXPECT_EQ(png.mode, "P");
  ASSERT_GE(frames.size(), 3u);
  // frames[2] is the PLAYA1 frame, the one saved second.
  EXPECT_TRUE(png.pixels == frames[2]);
  // 6-bit DAC values widen to 8 bits by copying the top bits into the bottom: 63 gives 252 | 3 =
  // 255, and 42 gives 168 | 2 = 170.
  for (int i = 0; i < 768; ++i) ASSERT_EQ(png.palette[i], DoomPalette[i] << 2 | DoomPalette[i] >> 4) << i;
}

TEST_F(ViewersTest, ScreenshotsNumberOnAfterTheHighestAndMakeTheirFolder) {
  ScratchDir dir;
  Machine& machine = Pc();
  machine.videoMode = 0x13;
  // A non-black DAC in mode 13h, so that MaybeSaveScreenshot, called directly, treats each frame
  // as one to save.
  std::memset(machine.dac, 21, sizeof machine.dac);
  auto showFrame = [&](uint8_t colour) {
    std::memset(machine.vgaMemory, colour, sizeof machine.vgaMemory);
    platform::MaybeSaveScreenshot(machine);
  };
  // Only names of the form zeb-NNNN.png count. The highest is 0007, so the next saves are 0008 and
  // 0009 and the gap at 0001 stays unused, while zeb-x and other-0050 are ignored.
  for (const char* name : {"zeb-0002.png", "zeb-0007.png", "zeb-x.png", "other-0050.png"})
    dir.Write(name, {1, 2, 3});
  setenv("ZEB_SCREENSHOT", dir.path().c_str(), 1);
  showFrame(1);
  showFrame(2);
  EXPECT_FALSE(std::filesystem::exists(dir / "zeb-0001.png"));
  auto firstPixel = [&](const char* name) {
    DecodedImage png = DecodeWithPil(dir, name);
    // Returns -1 when the image decodes to no pixels, so that a missing file fails the comparison.
    return png.pixels.empty() ? -1 : png.pixels[0];
  };
  EXPECT_EQ(firstPixel("zeb-0008.png"), 1);
  EXPECT_EQ(firstPixel("zeb-0009.png"), 2);

  const std::filesystem::path made = dir / "new" / "deeper";
  setenv("ZEB_SCREENSHOT", made.c_str(), 1);
  showFrame(3);
  EXPECT_TRUE(std::filesystem::exists(made / "zeb-0001.png"));

  // Below a file no folder can be made: said once on stderr, nothing saved.
  dir.Write("file", {1});
  // A path under a plain file, where no folder can be created.
  const std::filesystem::path impossible = dir / "file" / "shots";
  setenv("ZEB_SCREENSHOT", impossible.c_str(), 1);
  ::testing::internal::CaptureStderr();
  showFrame(4);
  showFrame(5);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.rfind("zeb: cannot create the screenshot folder '" + impossible.string() + "': ", 0), 0u) << errors;
  // Two frames give a single line: the error is reported once, not once per frame.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace zeb::testing
