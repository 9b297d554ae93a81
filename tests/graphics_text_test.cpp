// Text on the graphics screen through the BIOS teletype, in the 8 x 8 font
// of our own, and the patch overlay of the texture editor.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/patch_editor.h"

namespace zeb::testing {
namespace {

using platform::Pc;

TEST(GraphicsTextTest, TeletypeDrawsGlyphsInTheirCellsAndMovesOn) {
  Pc().Reset();
  Pc().SetVideoMode(0x13);
  std::memset(Pc().vgaMemory, 9, sizeof Pc().vgaMemory);
  GraphicsText(6, 1, 4, "A1");
  for (int c = 0; c < 2; ++c) {
    const uint8_t* glyph = platform::VgaFontGlyph(static_cast<uint8_t>("A1"[c]));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(Pc().vgaMemory[y * 320 + (5 + c) * 8 + x], (glyph[y] & (0x80 >> x)) ? 4 : 0) << c << y << x;
  }
  EXPECT_EQ(Pc().vgaMemory[8 * 320 + 40], 9);  // below the text: untouched
  EXPECT_EQ(Pc().cursorColumn, 7);
  // The last column wraps to the next row.
  GraphicsText(40, 24, 4, "XY");
  EXPECT_EQ(Pc().cursorColumn, 1);
  EXPECT_EQ(Pc().cursorRow, 24);
  Pc().Reset();
}

TEST(GraphicsTextTest, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::string> seen;
  for (int c = 33; c <= 126; ++c) {
    const uint8_t* glyph = platform::VgaFontGlyph(static_cast<uint8_t>(c));
    const std::string bits(glyph, glyph + 8);
    EXPECT_NE(bits, std::string(8, '\0')) << static_cast<char>(c);
    EXPECT_TRUE(seen.insert(bits).second) << static_cast<char>(c);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(platform::VgaFontGlyph(' ')), 8), std::string(8, '\0'));
}

TEST(OverlayPatchTest, SkipsColour247AndClipsToTheTexture) {
  WorkBufferB.assign(64000, 247);
  // A 4 x 3 patch: colour 10 + column, with a transparent pixel at (1, 1).
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) WorkBufferB[j * 320 + i] = static_cast<uint8_t>(i == 1 && j == 1 ? 247 : 10 + i);
  struct Case {
    int dx, dy;
    std::vector<std::pair<int, int>> drawn;  // (x, y) of dest that change
  };
  // Texture rectangle (100, 50) to (103, 52), inclusive.
  const Case cases[] = {
      {0, 0, {{100, 50}, {101, 50}, {102, 50}, {103, 50}, {100, 51}, {102, 51}, {103, 51},
              {100, 52}, {101, 52}, {102, 52}, {103, 52}}},
      {-2, -1, {{100, 50}, {101, 50}, {100, 51}, {101, 51}}},
      {3, 2, {{103, 52}}},
      {4, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    std::vector<uint8_t> dest(64000, 0);
    OverlayPatch(dest.data(), 100, 50, static_cast<int16_t>(c.dx), static_cast<int16_t>(c.dy), 4, 3, 103, 52);
    std::set<std::pair<int, int>> changed;
    for (int at = 0; at < 64000; ++at)
      if (dest[at] != 0) changed.insert({at % 320, at / 320});
    const std::set<std::pair<int, int>> expected(c.drawn.begin(), c.drawn.end());
    EXPECT_EQ(changed, expected);
    for (auto [x, y] : changed) EXPECT_EQ(dest[y * 320 + x], 10 + (x - 100 - c.dx)) << x << "," << y;
  }
  WorkBufferB.clear();
}

}  // namespace
}  // namespace zeb::testing
