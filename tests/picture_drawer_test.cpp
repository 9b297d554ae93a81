// The picture and flat drawer: every graphic of both Freedoom IWADs, pixel
// for pixel against deutex's extraction, and the clipping, centring, frame
// and damaged-picture rules on small pictures made for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/image_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"

namespace zeb::testing {
namespace {

using Bitmap = std::vector<uint8_t>;

// A picture lump from columns of posts (top delta, pixels).
struct Post {
  int top;
  std::vector<uint8_t> pixels;
};
std::vector<uint8_t> MakePicture(int width, int height, const std::vector<std::vector<Post>>& columns) {
  std::vector<uint8_t> lump = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0, 0, 0, 0};
  lump.resize(8 + 4 * columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    uint32_t at = static_cast<uint32_t>(lump.size());
    std::memcpy(&lump[8 + 4 * c], &at, 4);
    for (const Post& post : columns[c]) {
      lump.push_back(static_cast<uint8_t>(post.top));
      lump.push_back(static_cast<uint8_t>(post.pixels.size()));
      lump.push_back(0);
      lump.insert(lump.end(), post.pixels.begin(), post.pixels.end());
      lump.push_back(0);
    }
    lump.push_back(0xFF);
  }
  return lump;
}

Bitmap Draw(const std::vector<uint8_t>& lump, int x0, int y0, int dx = 0, int dy = 0, int x1 = 320, int y1 = 200,
            uint8_t background = 0) {
  Bitmap bitmap(64000, background);
  DrawPictureData(lump.data(), static_cast<int32_t>(lump.size()), x0, y0, dx, dy, x1, y1, bitmap.data());
  return bitmap;
}

class PictureDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadWad(kFreedoom2);
    GraphicKind = 1;
    TextureViewMode = 0;
  }
  void TearDown() override {
    TextureViewMode = 0;
    SetDefaultSettings();
    ApplyDerivedValues();
  }
};

// Every graphic of both IWADs as the viewer shows it: a picture centred at
// ((320 - w) / 2, (200 - h) / 2), a flat at (128, 68); with "Window & real
// palette" YES over colour 247 inside a frame one pixel around it (corners
// left out; colour 4, or 35 with "Palette choice" HERETIC), with NO alone on
// the black screen. The picture's own pixels are the ones it has drawn at
// (0, 0), which the comparison with deutex below holds pixel for pixel; a
// flat's are its first 4096 bytes, row by row.
TEST_F(PictureDrawerTest, EveryFreedoomGraphicDrawsCentredAndFramed) {
  for (const char* wad : {kFreedoom1, kFreedoom2}) {
    SCOPED_TRACE(wad);
    LoadWad(wad);
    std::vector<GraphicLump> lumps = GraphicLumps();
    EXPECT_GT(lumps.size(), 2000u);
    Bitmap screen(64000), expected(64000), alone(64000);
    int n = 0, wrong = 0, framedFlats = 0, framedPictures = 0;
    for (const GraphicLump& lump : lumps) {
      // Both settings and both palette choices along the way.
      const bool framed = n % 2 == 1;
      const bool heretic = n % 3 == 0;
      ++n;
      GraphicKind = static_cast<int16_t>(lump.kind);
      const std::vector<uint8_t> bytes = LumpBytes(lump.index);
      ASSERT_GE(bytes.size(), 8u) << lump.name;
      int w = 64, h = 64, x0 = 128, y0 = 68;
      // The graphic alone at (0, 0), its holes showing what the viewer shows.
      std::fill(alone.begin(), alone.end(), framed ? 247 : 0);
      if (lump.kind == 2) {
        for (int y = 0; y < 64; ++y) std::copy_n(bytes.begin() + y * 64, 64, alone.begin() + y * 320);
        framedFlats += framed;
      } else {
        w = bytes[0] | bytes[1] << 8;
        h = bytes[2] | bytes[3] << 8;
        ASSERT_TRUE(w >= 1 && w <= 320 && h >= 1 && h <= 200) << lump.name;
        x0 = (320 - w) / 2;
        y0 = (200 - h) / 2;
        Settings[kWindowAndRealPalette] = 1;
        DrawPictureData(bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0, 0, 0, 320, 200, alone.data());
        framedPictures += framed;
      }
      std::fill(expected.begin(), expected.end(), 0);
      for (int y = 0; y < h; ++y) std::copy_n(alone.begin() + y * 320, w, expected.begin() + (y0 + y) * 320 + x0);
      if (framed) {
        const uint8_t colour = heretic ? 35 : 4;
        auto put = [&](int x, int y) {
          if (x >= 0 && x < 320 && y >= 0 && y < 200) expected[y * 320 + x] = colour;
        };
        for (int x = x0; x < x0 + w; ++x) put(x, y0 - 1), put(x, y0 + h);
        for (int y = y0; y < y0 + h; ++y) put(x0 - 1, y), put(x0 + w, y);
      }

      Settings[kWindowAndRealPalette] = framed ? 2 : 1;
      Settings[kPaletteChoice] = heretic ? 1 : 0;
      std::fill(screen.begin(), screen.end(), 0);
      if (lump.kind == 2)
        DrawPicture(lump.offset, 128, 68, 0, 0, 320, 200, screen.data());
      else
        DrawPicture(lump.offset, kCentre, kCentre, 0, 0, 320, 200, screen.data());
      if (screen != expected && ++wrong <= 5) {
        const size_t at = static_cast<size_t>(std::mismatch(screen.begin(), screen.end(), expected.begin()).first -
                                              screen.begin());
        ADD_FAILURE() << lump.name << (framed ? " framed" : "") << ": first difference at (" << at % 320 << ", "
                      << at / 320 << "): " << int(screen[at]) << " instead of " << int(expected[at]);
      }
    }
    EXPECT_EQ(wrong, 0);
    // Both kinds were seen with the frame.
    EXPECT_GT(framedFlats, 20);
    EXPECT_GT(framedPictures, 500);
  }
}

std::string DeutexName(std::string name) {
  for (char& c : name) c = c == '\\' ? '^' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + ".ppm";
}

TEST_F(PictureDrawerTest, PixelsMatchDeutexForEveryFreedoom2Graphic) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "doom2.wad");
  std::filesystem::create_directory(dir / "out");
  Shell("cd '" + dir.path().string() +
        "' && /usr/games/deutex -doom2 . -dir out -v0 -sprites -patches -graphics -flats -ppm -xtract doom2.wad "
        ">/dev/null 2>&1");
  int playpal = FindLump("PLAYPAL");
  ASSERT_GE(playpal, 0);
  std::vector<uint8_t> palette = LumpBytes(playpal);
  const uint8_t kTransparent[3] = {0, 47, 47};  // deutex's default

  int compared = 0, missing = 0, differing = 0;
  for (const GraphicLump& lump : GraphicLumps()) {
    std::string file;
    for (const char* folder : {"sprites", "patches", "graphics", "flats"})
      if (std::filesystem::exists(dir / "out" / folder / DeutexName(lump.name)))
        file = (dir / "out" / folder / DeutexName(lump.name)).string();
    if (file.empty()) {
      ++missing;
      continue;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPpm(text.str(), w, h, rgb)) << file;

    GraphicKind = static_cast<int16_t>(lump.kind);
    std::vector<uint8_t> bytes = LumpBytes(lump.index);
    Bitmap over247 = Draw(bytes, 0, 0, 0, 0, 320, 200, 247);
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x) {
        int i = y * 320 + x;
        // Holes keep the background 247; deutex writes holes and colour 247
        // alike as its transparent colour.
        bool transparent = over247[i] == 247;
        const uint8_t* want = transparent ? kTransparent : &palette[over247[i] * 3];
        same = std::memcmp(want, &rgb[(y * w + x) * 3], 3) == 0;
      }
    if (!same) ++differing;
    EXPECT_TRUE(same) << lump.name;
    ++compared;
  }
  EXPECT_GT(compared, 2900);
  EXPECT_LT(missing, 50);
  EXPECT_EQ(differing, 0);
}

TEST_F(PictureDrawerTest, CentringAndFullScreenPictures) {
  std::vector<std::vector<Post>> full(320, {{0, std::vector<uint8_t>(200, 9)}});
  Bitmap screen = Draw(MakePicture(320, 200, full), kCentre, kCentre);
  EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint8_t p) { return p == 9; }));

  // (320 - 319) / 2 = 0 and (200 - 3) / 2 = 98.
  std::vector<std::vector<Post>> wide(319, {{0, {1, 2, 3}}});
  screen = Draw(MakePicture(319, 3, wide), kCentre, kCentre);
  EXPECT_EQ(screen[98 * 320 + 0], 1);
  EXPECT_EQ(screen[100 * 320 + 318], 3);
  EXPECT_EQ(screen[100 * 320 + 319], 0);
  EXPECT_EQ(screen[101 * 320 + 0], 0);

  // Gaps between posts show the background; colour 0 is opaque.
  screen = Draw(MakePicture(1, 10, {{{0, {0, 5}}, {6, {7}}}}), 10, 10, 0, 0, 320, 200, 200);
  std::vector<uint8_t> column;
  for (int y = 10; y < 20; ++y) column.push_back(screen[y * 320 + 10]);
  EXPECT_EQ(column, (std::vector<uint8_t>{0, 5, 200, 200, 200, 200, 7, 200, 200, 200}));
}

TEST_F(PictureDrawerTest, ClipRectangleOfTheTextureViews) {
  // A 4 x 4 picture of value 10 + column * 4 + row, placed at (-2, -1)
  // relative to a texture area from (100, 50) to (102, 51).
  std::vector<std::vector<Post>> columns;
  for (int c = 0; c < 4; ++c) columns.push_back({{0, {uint8_t(10 + c * 4), uint8_t(11 + c * 4), uint8_t(12 + c * 4), uint8_t(13 + c * 4)}}});
  Bitmap screen = Draw(MakePicture(4, 4, columns), 100, 50, -2, -1, 102, 51);
  std::vector<uint8_t> seen;
  for (int y = 48; y < 54; ++y)
    for (int x = 97; x < 104; ++x)
      if (screen[y * 320 + x] != 0) seen.push_back(screen[y * 320 + x]);
  // Columns 2, 3 (x 100, 101), rows 1, 2 (y 50, 51).
  EXPECT_EQ(seen, (std::vector<uint8_t>{19, 23, 20, 24}));
  // x1 = 320 and y1 = 200 never wrap to the next row or leave the buffer.
  screen = Draw(MakePicture(4, 4, columns), 318, 198, 0, 0, 320, 200);
  EXPECT_EQ(screen[198 * 320 + 318], 10);
  EXPECT_EQ(screen[199 * 320 + 319], 15);
  EXPECT_EQ(screen[199 * 320 + 0], 0);
}

TEST_F(PictureDrawerTest, FrameAndBackgroundFollowTheSettings) {
  std::vector<uint8_t> lump = MakePicture(3, 2, {{{0, {1, 1}}}, {{1, {2}}}, {}});
  Bitmap screen = Draw(lump, 10, 20);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), 64000 - 3);

  Settings[kWindowAndRealPalette] = 2;
  for (int choice : {0, 1}) {
    Settings[kPaletteChoice] = static_cast<uint8_t>(choice);
    uint8_t frame = choice ? 35 : 4;
    screen = Draw(lump, 10, 20);
    auto at = [&](int x, int y) { return screen[y * 320 + x]; };
    EXPECT_EQ(at(10, 19), frame);
    EXPECT_EQ(at(12, 22), frame);
    EXPECT_EQ(at(9, 20), frame);
    EXPECT_EQ(at(13, 21), frame);
    EXPECT_EQ(at(9, 19), 0);   // corners stay
    EXPECT_EQ(at(13, 22), 0);
    EXPECT_EQ(at(10, 21), 1);
    EXPECT_EQ(at(11, 20), 247);  // gaps show the background colour
    EXPECT_EQ(at(12, 21), 247);
  }
  // At the edges of the area the frame's outer pixels are dropped, not
  // wrapped onto the neighbouring row.
  std::vector<std::vector<Post>> full(320, {{0, std::vector<uint8_t>(200, 9)}});
  screen = Draw(MakePicture(320, 200, full), 0, 0);
  EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint8_t p) { return p == 9; }));
  // The texture views draw their own frame.
  TextureViewMode = 1;
  screen = Draw(lump, 10, 20);
  EXPECT_EQ(screen[19 * 320 + 10], 0);
}

TEST_F(PictureDrawerTest, FlatsDrawTheirFirst4096Bytes) {
  GraphicKind = 2;
  std::vector<uint8_t> flat(4160);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<uint8_t>(i < 4096 ? i / 64 + 1 : 250);
  Bitmap screen = Draw(flat, 128, 68);
  EXPECT_EQ(screen[68 * 320 + 128], 1);
  EXPECT_EQ(screen[131 * 320 + 191], 64);
  EXPECT_EQ(screen[132 * 320 + 128], 0);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 250), 0);
  // At the corner of the area the rest is cut off.
  screen = Draw(flat, 300, 190);
  EXPECT_EQ(screen[199 * 320 + 319], 10);
  EXPECT_EQ(screen[0], 0);
  // Window & real palette frames the viewer's square wherever the flat goes.
  Settings[kWindowAndRealPalette] = 2;
  screen = Draw(flat, 0, 0);
  EXPECT_EQ(screen[67 * 320 + 130], 4);
  EXPECT_EQ(screen[100 * 320 + 150], 247);
  EXPECT_EQ(screen[5 * 320 + 5], 6);
  // A short lump draws what it has.
  flat.resize(100);
  screen = Draw(flat, 0, 0);
  EXPECT_EQ(screen[1 * 320 + 35], 2);
  EXPECT_EQ(screen[1 * 320 + 36], 0);
}

TEST_F(PictureDrawerTest, DamagedAndOversizedPicturesStayInsideTheirBytes) {
  // 400 columns, centred at x -40: columns 40 to 359 are visible.
  std::vector<std::vector<Post>> columns;
  for (int c = 0; c < 400; ++c) columns.push_back({{0, {uint8_t(c % 200 + 1)}}});
  Bitmap screen = Draw(MakePicture(400, 1, columns), kCentre, kCentre);
  EXPECT_EQ(screen[99 * 320 + 0], 41);
  EXPECT_EQ(screen[99 * 320 + 319], 359 % 200 + 1);
  EXPECT_EQ(screen[100 * 320 + 0], 0);

  // A column of 100 posts (far beyond 500 bytes) is drawn in full.
  std::vector<Post> posts;
  for (int p = 0; p < 100; ++p) posts.push_back({p * 2, std::vector<uint8_t>(1, uint8_t(p + 1))});
  screen = Draw(MakePicture(1, 200, {posts}), 0, 0);
  EXPECT_EQ(screen[198 * 320], 100);

  std::vector<uint8_t> good = MakePicture(2, 5, {{{0, {1, 2, 3, 4, 5}}}, {{0, {6, 7, 8, 9, 10}}}});
  // Column offset outside the lump: that column is skipped.
  std::vector<uint8_t> lump = good;
  lump[12] = 0xF0, lump[13] = 0xFF;
  screen = Draw(lump, 0, 0);
  EXPECT_EQ(screen[0], 1);
  EXPECT_EQ(screen[1], 0);
  // Post running past the lump's end: only the bytes there are drawn.
  lump = good;
  lump.resize(lump.size() - 5);
  screen = Draw(lump, 0, 0);
  EXPECT_EQ(screen[1 * 320 + 1], 7);
  EXPECT_EQ(screen[3 * 320 + 1], 0);
  // Missing end marker and a column table cut short.
  lump = good;
  lump.pop_back();
  screen = Draw(lump, 0, 0);
  EXPECT_EQ(screen[4 * 320 + 1], 10);
  lump = std::vector<uint8_t>(good.begin(), good.begin() + 13);
  screen = Draw(lump, 0, 0);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), 64000);
  // Headers of any size, negative widths, truncated lumps: nothing breaks.
  for (int size = 0; size <= static_cast<int>(good.size()); ++size) {
    lump.assign(good.begin(), good.begin() + size);
    for (int16_t width : {int16_t(-5), int16_t(0), int16_t(32767)}) {
      if (size >= 2) lump[0] = uint8_t(width), lump[1] = uint8_t(width >> 8);
      Draw(lump, kCentre, kCentre);
      Draw(lump, -30000, -30000, 32767, 32767, 32767, 32767);
    }
  }
}

}  // namespace
}  // namespace zeb::testing

namespace zeb::testing {
namespace {

TEST(CopyWordsTest, CopiesWordsUpwardsEvenWhenOverlapping) {
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  CopyWords(bytes.data(), bytes.data() + 2, 3);
  // Word by word from the bottom: the first word repeats into the overlap.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 1, 2, 1, 2, 1, 2}));
  std::vector<uint8_t> target(6, 0);
  CopyWords(bytes.data() + 1, target.data(), 2);
  EXPECT_EQ(target, (std::vector<uint8_t>{2, 1, 2, 1, 0, 0}));
}

}  // namespace
}  // namespace zeb::testing
