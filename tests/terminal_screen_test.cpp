// What the terminal presenter draws of the text screen: glyphs, the cells it
// rewrites, the cursor, the shell's first lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zeb/platform/machine.h"
#include "zeb/platform/terminal_screen.h"

namespace zeb::platform {
namespace {

std::vector<uint8_t> BlankScreen(uint8_t attribute = 0x07) {
  std::vector<uint8_t> text(kTextBytes);
  for (int i = 0; i < kTextBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = attribute;
  }
  return text;
}

void Put(std::vector<uint8_t>& text, int column, int row, const char* s, uint8_t attribute) {
  for (; *s != '\0'; ++s, ++column) {
    text[(row * kTextColumns + column) * 2] = static_cast<uint8_t>(*s);
    text[(row * kTextColumns + column) * 2 + 1] = attribute;
  }
}

TEST(TerminalScreenTest, EveryByteShowsItsVgaGlyph) {
  EXPECT_EQ(CellGlyph(0x00), U' ');
  EXPECT_EQ(CellGlyph(0x0D), U'\u266A');  // the music indicator's note
  EXPECT_EQ(CellGlyph(0x01), U'\u263A');
  EXPECT_EQ(CellGlyph(0x1B), U'\u2190');
  EXPECT_EQ(CellGlyph('A'), U'A');
  EXPECT_EQ(CellGlyph(0x7F), U'\u2302');
  EXPECT_EQ(CellGlyph(0xB3), U'\u2502');  // │
  EXPECT_EQ(CellGlyph(0xC4), U'\u2500');  // ─
  EXPECT_EQ(CellGlyph(0xDA), U'\u250C');  // ┌
  EXPECT_EQ(CellGlyph(0xF0), U'\u2261');  // ≡
  EXPECT_EQ(CellGlyph(0xFF), U' ');
  // None of them is a control character a terminal would act on.
  for (int b = 0; b < 256; ++b) {
    char32_t g = CellGlyph(static_cast<uint8_t>(b));
    EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << b;
  }
}

TEST(TerminalScreenTest, ACursorStepChangesOnlyTheTwoListRows) {
  auto before = BlankScreen(0x0F);
  Put(before, 2, 5, "5    SEGS      22056", 0x7F);  // the highlighted row
  Put(before, 2, 6, "6    SSECTORS   2212", 0x0F);
  auto after = before;
  Put(after, 2, 5, "5    SEGS      22056", 0x0F);
  Put(after, 2, 6, "6    SSECTORS   2212", 0x7F);
  std::vector<CellSpan> expected = {{5, 2, 21}, {6, 2, 21}};
  EXPECT_EQ(ChangedSpans(before.data(), after.data()), expected);
  EXPECT_TRUE(ChangedSpans(after.data(), after.data()).empty());
}

TEST(TerminalScreenTest, NearbyChangesJoinAndDistantOnesStaySeparate) {
  auto before = BlankScreen();
  auto after = before;
  after[(3 * kTextColumns + 10) * 2] = 'x';
  after[(3 * kTextColumns + 14) * 2] = 'y';      // 4 apart: joined
  after[(3 * kTextColumns + 40) * 2 + 1] = 0x1F;  // an attribute alone counts
  after[(24 * kTextColumns + 79) * 2] = 'z';      // the very last cell
  std::vector<CellSpan> expected = {{3, 10, 14}, {3, 40, 40}, {24, 79, 79}};
  EXPECT_EQ(ChangedSpans(before.data(), after.data()), expected);
  std::vector<CellSpan> separate = {{3, 10, 10}, {3, 14, 14}, {3, 40, 40}, {24, 79, 79}};
  EXPECT_EQ(ChangedSpans(before.data(), after.data(), 0), separate);
  EXPECT_EQ(AllSpans().size(), 25u);
  EXPECT_EQ(AllSpans().back(), (CellSpan{24, 0, 79}));
}

TEST(TerminalScreenTest, CursorIsHiddenWhereTheProgramParksItOverSameColourCells) {
  Machine machine;
  machine.Reset();
  auto text = BlankScreen(0x1F);
  text[(1 * kTextColumns + 1) * 2 + 1] = 0x11;  // blue on blue
  EXPECT_FALSE(CursorVisible(text.data(), machine.dac, 1, 1));
  EXPECT_TRUE(CursorVisible(text.data(), machine.dac, 2, 1));
  EXPECT_FALSE(CursorVisible(text.data(), machine.dac, 80, 0));
  EXPECT_FALSE(CursorVisible(text.data(), machine.dac, 0, 25));
  EXPECT_FALSE(CursorVisible(text.data(), machine.dac, -1, 0));
  // A black DAC makes every colour the same: nothing to see.
  std::memset(machine.dac, 0, sizeof machine.dac);
  EXPECT_FALSE(CursorVisible(text.data(), machine.dac, 2, 1));
}

TEST(TerminalScreenTest, ShellStartsWithTheLinesTheProgramWrote) {
  std::vector<uint8_t> text(kTextBytes, 0);  // cleared to NULs
  Put(text, 0, 0, "\360 ZEB v1.2 DOS Shell, type EXIT to return...", 0x07);
  const std::string banner = "\u2261 ZEB v1.2 DOS Shell, type EXIT to return...\r\n";
  EXPECT_EQ(TextScreenLines(text.data(), 0), banner);
  EXPECT_EQ(TextScreenLines(text.data(), 1), banner);
  // Two line feeds after the line put the cursor on row 2: the prompt
  // starts there.
  EXPECT_EQ(TextScreenLines(text.data(), 2), banner + "\r\n");
  Put(text, 3, 2, "x", 0x07);
  EXPECT_EQ(TextScreenLines(text.data(), 0), banner + "\r\n   x\r\n");
  EXPECT_EQ(TextScreenLines(BlankScreen().data(), 0), "");
  EXPECT_EQ(TextScreenLines(BlankScreen().data(), 99).size(), 2u * kTextRows);
}

// The shell's header keeps its colours: white on black whatever the
// terminal's own colours are.
TEST(TerminalScreenTest, ShellLinesKeepTheirColours) {
  Machine machine;
  machine.Reset();
  std::vector<uint8_t> text(kTextBytes, 0);
  Put(text, 0, 0, "\360 ZEB", 0x0F);
  Put(text, 5, 0, "x", 0x1E);  // yellow on blue
  const std::string expected = "\x1b[0;97;40m\u2261 ZEB\x1b[0;93;44mx\x1b[0m\r\n";
  EXPECT_EQ(ColouredTextScreenLines(text.data(), machine.dac, 0), expected);
  // Rows without text stay uncoloured.
  EXPECT_EQ(ColouredTextScreenLines(text.data(), machine.dac, 2), expected + "\r\n");
}

TEST(TerminalScreenTest, TooSmallNoticeNamesBothSizes) {
  auto lines = TooSmallNotice(70, 20);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("80 x 25"), std::string::npos);
  EXPECT_NE(lines[1].find("70 x 20"), std::string::npos);
  for (const auto& line : lines) EXPECT_LE(line.size(), 60u);
}

}  // namespace
}  // namespace zeb::platform
