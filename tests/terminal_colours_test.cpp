// The text colours come from the DAC like on a VGA, and each terminal gets
// the closest it can show.
#include <gtest/gtest.h>

#include <cstring>

#include "zeb/platform/machine.h"
#include "zeb/platform/perceptual_colour.h"
#include "zeb/platform/terminal_colours.h"

namespace zeb::platform {
namespace {

TEST(TerminalColoursTest, TextColoursReadTheirDacEntries) {
  uint8_t dac[768] = {};
  // Distinct values in the entries the attribute palette names, and a trap
  // in entry 6, which brown does not use.
  const int entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) {
    dac[entries[i] * 3] = static_cast<uint8_t>(i * 4);
    dac[entries[i] * 3 + 1] = 63;
    dac[entries[i] * 3 + 2] = 0;
  }
  dac[6 * 3] = 1;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    Rgb c = TextColour(dac, i);
    EXPECT_EQ(c.r, i * 4 * 255 / 63);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
  }
  EXPECT_EQ(Expand6(0), 0);
  EXPECT_EQ(Expand6(63), 255);
  EXPECT_EQ(Expand6(42), 170);
  EXPECT_EQ(Expand6(21), 85);
}

TEST(TerminalColoursTest, BiosColoursMapToTheMatchingAnsiAndXtermColours) {
  // The power-on DAC gives the sixteen standard VGA colours.
  Machine machine;
  machine.Reset();
  // VGA order (blue 1, red 4) against ANSI order (red 1, blue 4).
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // xterm's cube and grey ramp for the same colours, worked out by hand.
  const int xterm[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    Rgb c = TextColour(machine.dac, i);
    EXPECT_EQ(Nearest16(c), ansi[i]);
    EXPECT_EQ(CursesColour(c, ColourDepth::k16), ansi[i]);
    EXPECT_EQ(CursesColour(c, ColourDepth::k8), ansi[i] & 7);
    EXPECT_EQ(Nearest256(c), xterm[i]);
  }
}

TEST(TerminalColoursTest, DirectColourIsExactButStaysClearOfPaletteIndexes) {
  EXPECT_EQ(CursesColour({0x12, 0x34, 0x56}, ColourDepth::kTrueColour), 0x123456);
  EXPECT_EQ(CursesColour({255, 255, 255}, ColourDepth::kTrueColour), 0xFFFFFF);
  // 0..7 would be taken as the terminal's own palette entries.
  EXPECT_EQ(CursesColour({0, 0, 0}, ColourDepth::kTrueColour), 0x010101);
  EXPECT_EQ(CursesColour({0, 0, 4}, ColourDepth::kTrueColour), 0x010101);
  EXPECT_EQ(CursesColour({0, 0, 8}, ColourDepth::kTrueColour), 8);
}

TEST(TerminalColoursTest, DepthFollowsTheColourCount) {
  EXPECT_EQ(DepthFromColourCount(0x1000000), ColourDepth::kTrueColour);
  EXPECT_EQ(DepthFromColourCount(256), ColourDepth::k256);
  EXPECT_EQ(DepthFromColourCount(88), ColourDepth::k16);
  EXPECT_EQ(DepthFromColourCount(16), ColourDepth::k16);
  EXPECT_EQ(DepthFromColourCount(8), ColourDepth::k8);
}

TEST(TerminalColoursTest, AttributeSplitsWithBitSevenAsBlink) {
  CellColours c = SplitAttribute(0x1F);
  EXPECT_EQ(c.foreground, 15);
  EXPECT_EQ(c.background, 1);
  EXPECT_FALSE(c.blink);
  c = SplitAttribute(0xCE);  // background 12 means blinking, on red
  EXPECT_EQ(c.foreground, 14);
  EXPECT_EQ(c.background, 4);
  EXPECT_TRUE(c.blink);
}

// The distance the 256-colour pictures are matched with, on the test pairs
// its authors publish (Sharma, Wu and Dalal, 2005, table 1), both ways.
TEST(TerminalColoursTest, CiedeDistanceHoldsThePublishedPairs) {
  struct Pair {
    Lab x, y;
    double distance;
  };
  const Pair pairs[] = {
      {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
      {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
      {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
      {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
      {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
      {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const Pair& p : pairs) {
    EXPECT_NEAR(Ciede2000(p.x, p.y), p.distance, 0.00005) << p.distance;
    EXPECT_NEAR(Ciede2000(p.y, p.x), p.distance, 0.00005) << p.distance;
  }
  // sRGB white and red in CIELAB.
  const Lab white = LabFromRgb({255, 255, 255}), red = LabFromRgb({255, 0, 0});
  EXPECT_NEAR(white.l, 100, 0.01);
  EXPECT_NEAR(white.a, 0, 0.01);
  EXPECT_NEAR(white.b, 0, 0.01);
  EXPECT_NEAR(red.l, 53.24, 0.02);
  EXPECT_NEAR(red.a, 80.09, 0.02);
  EXPECT_NEAR(red.b, 67.20, 0.02);
}

// Matched by eye, a dark green stays green where RGB distance makes it
// grey; colours the 240 have exactly are themselves.
TEST(TerminalColoursTest, ByEyeAXtermColourOfTheSameHue) {
  const Rgb darkGreen{52, 113, 40};  // Doom's entry 121
  EXPECT_EQ(Xterm256Colour(Nearest256ByEye(darkGreen)), (Rgb{0, 95, 0}));
  const Rgb byRgb = Xterm256Colour(Nearest256(darkGreen));
  EXPECT_EQ(byRgb.r, byRgb.g);  // a grey
  for (int i = 16; i < 256; ++i) {
    // The grey ramp repeats no cube colour, nor the cube itself.
    EXPECT_EQ(Nearest256ByEye(Xterm256Colour(i)), i) << i;
  }
}

}  // namespace
}  // namespace zeb::platform
