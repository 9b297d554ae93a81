// The text colours come from the DAC like on a VGA, and each terminal gets
// the closest it can show.
#include <gtest/gtest.h>

#include <cstring>

#include "zeb/platform/machine.h"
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

}  // namespace
}  // namespace zeb::platform
