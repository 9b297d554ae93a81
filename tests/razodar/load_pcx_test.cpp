// The decoder and the VGA layer in-process, on small hand-made files: what
// reaches which page, the error codes, the palette buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "razodar/pcx_viewer.h"
#include "tests/razodar/pcx_fixture.h"

namespace razodar::testing {
namespace {

class LoadPcxTest : public ::testing::Test {
 protected:
  // Loads the bytes; the palette buffer starts as 0xEE in every entry.
  int Load(const PcxBytes& pcx) {
    pcx.WriteTo(folder_ / "T.PCX");
    palette_.assign(768, 0xEE);
    return viewer_.LoadPcx((folder_ / "T.PCX").c_str(), palette_.data());
  }
  // Loads a file that must succeed and shows it as the program does.
  VisibleScreen LoadAndShow(const PcxBytes& pcx) {
    EXPECT_EQ(Load(pcx), kPcxOk);
    viewer_.LoadDac(palette_.data());
    viewer_.ShowDrawPage(1);
    return machine_.vga.Visible();
  }

  ScratchFolder folder_;
  Presenter presenter_;
  Machine machine_{presenter_};
  PcxViewer viewer_{machine_};
  std::vector<uint8_t> palette_;
};

TEST_F(LoadPcxTest, ErrorCodes) {
  auto pixels = [](int count) { return std::vector<uint8_t>(static_cast<size_t>(count), 5); };
  struct Case {
    const char* what;
    PcxBytes pcx;
    int expected;
  };
  PcxBytes truncatedHeader = PcxBytes::Header(2, 2);
  truncatedHeader.bytes.resize(127);
  PcxBytes truncatedPalette = PcxBytes::Header(2, 1).Pixels(pixels(2)).Palette();
  truncatedPalette.bytes.pop_back();
  const Case cases[] = {
      {"header of 127 bytes", truncatedHeader, kPcxNoHeader},
      {"manufacturer 0Bh", PcxBytes::Header(2, 1).Byte(0, 0x0B).Pixels(pixels(2)).Palette(), kPcxNot256Colours},
      {"version 3", PcxBytes::Header(2, 1).Byte(1, 3).Pixels(pixels(2)).Palette(), kPcxNot256Colours},
      {"not run-length", PcxBytes::Header(2, 1).Byte(2, 0).Pixels(pixels(2)).Palette(), kPcxNot256Colours},
      {"4 bits per pixel", PcxBytes::Header(2, 1).Byte(3, 4).Pixels(pixels(2)).Palette(), kPcxNot256Colours},
      {"3 planes", PcxBytes::Header(2, 1).Byte(65, 3).Pixels(pixels(6)).Palette(), kPcxNot256Colours},
      {"width 321", PcxBytes::Header(321, 1).Pixels(pixels(321)).Palette(), kPcxTooLarge},
      {"height 401", PcxBytes::Header(1, 401).Pixels(pixels(401)).Palette(), kPcxTooLarge},
      {"xmax before xmin", PcxBytes::Header(1, 1).Word(4, 5).Word(8, 3).Pixels(pixels(1)).Palette(), kPcxTooLarge},
      {"data ends in a row", PcxBytes::Header(3, 2).Pixels(pixels(5)), kPcxEndsEarly},
      {"data ends after a count", PcxBytes::Header(3, 1).Pixels(pixels(2)).Data({0xC1}), kPcxEndsEarly},
      {"palette ends early", truncatedPalette, kPcxEndsEarly},
      {"nothing after the data", PcxBytes::Header(3, 2).Pixels(pixels(6)), kPcxNoTrailer},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.pcx), c.expected) << c.what;
  EXPECT_EQ(viewer_.LoadPcx((folder_ / "MISSING.PCX").c_str(), palette_.data()), kPcxCannotOpen);
}

TEST_F(LoadPcxTest, LargestPicturesLoad) {
  // 320 x 400 in runs of 63 + 63 + 63 + 63 + 63 + 5 per row.
  PcxBytes pcx = PcxBytes::Header(320, 400);
  for (int y = 0; y < 400; ++y) {
    for (int run = 0; run < 5; ++run) pcx.Data({0xFF, static_cast<uint8_t>(y)});
    pcx.Data({0xC5, static_cast<uint8_t>(y)});
  }
  VisibleScreen screen = LoadAndShow(pcx.Palette());
  ASSERT_EQ(screen.rows, 400);
  for (int y : {0, 1, 255, 399})
    for (int x : {0, 3, 4, 318, 319}) EXPECT_EQ(screen.pixels[y * 320 + x], static_cast<uint8_t>(y)) << x << "," << y;
}

TEST_F(LoadPcxTest, RunPastTheRowEndsTheRowAndDrawsNothingBeyondThePicture) {
  // Row 0: a run of 5 over a 3-wide row; row 1 starts with the next byte.
  VisibleScreen screen = LoadAndShow(PcxBytes::Header(3, 2).Data({0xC5, 7, 1, 2, 3}).Palette());
  ASSERT_EQ(screen.rows, 200);
  const uint8_t expected[2][6] = {{7, 7, 7, 0, 0, 0}, {1, 2, 3, 0, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(screen.pixels[y * 320 + x], expected[y][x]) << x << "," << y;
}

TEST_F(LoadPcxTest, FillerBytesUpToBytesPerLineAreSkipped) {
  // 3 wide, 4 bytes per line: the fourth byte of each row is filler, also
  // when a run covers it.
  VisibleScreen screen =
      LoadAndShow(PcxBytes::Header(3, 3).Word(66, 4).Data({1, 2, 3, 99, 0xC4, 4, 0xC3, 6, 0xC1, 0xC8}).Palette());
  const uint8_t expected[3][4] = {{1, 2, 3, 0}, {4, 4, 4, 0}, {6, 6, 6, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.pixels[y * 320 + x], expected[y][x]) << x << "," << y;
}

TEST_F(LoadPcxTest, BytesPerLineBelowTheWidthReadsRowsOfTheWidth) {
  // 3 wide: a field of 2, 1 or 0 cannot hold a row, so each row is the
  // next 3 pixels, as for a field of 3.
  for (int field : {0, 1, 2}) {
    VisibleScreen screen =
        LoadAndShow(PcxBytes::Header(3, 3).Word(66, field).Data({1, 2, 3, 0xC3, 4, 6, 0xC2, 7}).Palette());
    const uint8_t expected[3][4] = {{1, 2, 3, 0}, {4, 4, 4, 0}, {6, 7, 7, 0}};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(screen.pixels[y * 320 + x], expected[y][x]) << x << "," << y << " field " << field;
  }
}

TEST_F(LoadPcxTest, PaletteIsReadAsSixBitValuesOrLeftAlone) {
  EXPECT_EQ(Load(PcxBytes::Header(1, 1).Data({1}).Palette()), kPcxOk);
  EXPECT_EQ(palette_, FixturePaletteDac());
  // Any other byte than 0Ch after the data: the buffer keeps its contents.
  EXPECT_EQ(Load(PcxBytes::Header(1, 1).Data({1, 0x0D}).Fill(768, 40)), kPcxOk);
  EXPECT_EQ(palette_, std::vector<uint8_t>(768, 0xEE));
}

TEST_F(LoadPcxTest, PictureIsDrawnHiddenAndShownByTheFlip) {
  for (int height : {200, 201}) {
    const int screenRows = height > 200 ? 400 : 200;
    PcxBytes pcx = PcxBytes::Header(4, height);
    for (int y = 0; y < height; ++y) pcx.Data({0xC4, 9});
    ASSERT_EQ(Load(pcx.Palette()), kPcxOk);
    EXPECT_EQ(machine_.vga.Visible().rows, 0) << "the DAC is black while drawing";
    viewer_.LoadDac(palette_.data());
    VisibleScreen before = machine_.vga.Visible();
    ASSERT_EQ(before.rows, screenRows);
    EXPECT_EQ(std::count(before.pixels.begin(), before.pixels.end(), 9), 0) << "drawn on the shown page";
    viewer_.ShowDrawPage(1);
    EXPECT_EQ(machine_.vga.StartAddress(), screenRows * 80);
    VisibleScreen after = machine_.vga.Visible();
    ASSERT_EQ(after.rows, screenRows);
    for (int y = 0; y < screenRows; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(after.pixels[y * 320 + x], x < 4 && y < height ? 9 : 0) << x << "," << y << " of " << height;
  }
}

}  // namespace
}  // namespace razodar::testing
