// The conversion of a bitmap into the game's picture format: exact layouts
// of small cases and the round trip through the drawer for every Freedoom
// picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/image_support.h"
#include "zeb/core/globals.h"
#include "zeb/image/bitmap_to_picture.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/view/graphics.h"

namespace zeb::testing {
namespace {

class BitmapToPictureTest : public ::testing::Test {
 protected:
  // Each test starts from the Freedoom 2 WAD, conversion kind 1 and a work buffer filled with 247,
  // which the expected layouts below treat as transparent.
  void SetUp() override {
    LoadWad(kFreedoom2);
    GraphicKind = 1;
    std::fill(WorkBufferA.begin(), WorkBufferA.end(), 247);
  }
  std::vector<uint8_t> Convert(int width, int height, int left = 0, int top = 0) {
    // BitmapToPicture writes ZEB.TMP into the current directory, so the call runs inside dir and
    // the file is read back from there.
    InDirectory in(dir);
    BitmapToPicture(static_cast<int16_t>(width), static_cast<int16_t>(height), static_cast<int16_t>(left),
                    static_cast<int16_t>(top));
    return dir.Read("ZEB.TMP");
  }
  ScratchDir dir;
};

std::vector<uint8_t> Header(int w, int h, int left, int top) {
  // Width, height, left and top as little-endian 16-bit values; negative offsets keep their
  // two's-complement bytes.
  return {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), uint8_t(left), uint8_t(left >> 8), uint8_t(top),
          uint8_t(top >> 8)};
}

TEST_F(BitmapToPictureTest, PostsAreRunsOfNonTransparentPixels) {
  // Column 0: 5, 247, 247, 6. Column 1: all 247. Column 2: no 247.
  WorkBufferA[0] = 5, WorkBufferA[3 * 320] = 6;
  for (int y = 0; y < 4; ++y) WorkBufferA[y * 320 + 2] = static_cast<uint8_t>(20 + y);
  std::vector<uint8_t> expected = Header(3, 4, -3, 70);
  // A post is top row, length, a pad byte equal to its first pixel, the pixels, and a pad byte
  // equal to its last; 0xFF ends the column. The two 247 pixels split column 0 into posts at rows
  // 0 and 3.
  std::vector<uint8_t> column0 = {0, 1, 5, 5, 5, 3, 1, 6, 6, 6, 0xFF};
  std::vector<uint8_t> column1 = {0xFF};
  std::vector<uint8_t> column2 = {0, 4, 20, 20, 21, 22, 23, 23, 0xFF};
  // Column offsets follow the 8-byte header and three 4-byte offsets: column 0 starts at 20,
  // column 1 at 31 and column 2 at 32.
  uint32_t at = 8 + 12;
  for (auto* column : {&column0, &column1, &column2}) {
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(at >> (8 * i)));
    at += static_cast<uint32_t>(column->size());
  }
  for (auto* column : {&column0, &column1, &column2}) expected.insert(expected.end(), column->begin(), column->end());
  EXPECT_EQ(Convert(3, 4, -3, 70), expected);

  // All 247: 8 + 4w + w bytes.
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 247);
  EXPECT_EQ(Convert(17, 9).size(), 8u + 4 * 17 + 17);
  // None: one post of height + 5 bytes per column.
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 0);
  EXPECT_EQ(Convert(320, 200).size(), 8u + 320 * 4 + 320 * 205);
}

TEST_F(BitmapToPictureTest, SizesAreLimitedToTheBitmap) {
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 1);
  struct Case {
    int width, height;
    int storedWidth, storedHeight;
  };
  // Widths above 320 and heights above 200 are cut to the buffer; a zero or negative size on
  // either side stores 0 x 0 and no columns.
  const Case cases[] = {{400, 50, 320, 50}, {10, 300, 10, 200}, {10, 0, 0, 0},
                        {0, 10, 0, 0},      {-4, 10, 0, 0},     {10, -1, 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Convert(c.width, c.height, 1, 2);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), Header(c.storedWidth, c.storedHeight, 1, 2));
    // With every pixel 1 each column is one post, so 400 x 50 stores 320 * (4 + 50 + 5) bytes
    // after the header.
    EXPECT_EQ(bytes.size(), 8u + (c.storedHeight > 0 ? c.storedWidth * (4 + c.storedHeight + 5) : 0)) << c.width;
  }
  // A flat is the 64 x 64 square whatever the size.
  GraphicKind = 2;
  for (int i = 0; i < 64000; ++i) WorkBufferA[i] = static_cast<uint8_t>(i % 320 + i / 320);
  std::vector<uint8_t> flat = Convert(3, 3);
  ASSERT_EQ(flat.size(), 4096u);
  // Source pixel (7, 5) holds 7 + 5 = 12, so the flat copies the buffer's top-left 64 x 64 square
  // row by row.
  EXPECT_EQ(flat[64 * 5 + 7], 12);
}

// Every picture of Freedoom drawn over 247 (as the export draws it) and
// converted gives the same pixels back; converting the result again gives
// the same bytes.
TEST_F(BitmapToPictureTest, RoundTripOfEveryFreedoomPicture) {
  int pictures = 0;
  for (const GraphicLump& lump : GraphicLumps()) {
    if (lump.kind != 1) continue;
    ++pictures;
    std::vector<uint8_t> original = LumpBytes(lump.index);
    int width = original[0] | original[1] << 8, height = original[2] | original[3] << 8;
    int16_t left = static_cast<int16_t>(original[4] | original[5] << 8);
    int16_t top = static_cast<int16_t>(original[6] | original[7] << 8);
    std::fill(WorkBufferA.begin(), WorkBufferA.end(), 247);
    DrawPictureData(original.data(), static_cast<int32_t>(original.size()), 0, 0, 0, 0, 320, 200, WorkBufferA.data());
    std::vector<uint8_t> drawn(WorkBufferA.begin(), WorkBufferA.end());

    std::vector<uint8_t> converted = Convert(width, height, left, top);
    std::fill(WorkBufferA.begin(), WorkBufferA.end(), 247);
    DrawPictureData(converted.data(), static_cast<int32_t>(converted.size()), 0, 0, 0, 0, 320, 200,
                    WorkBufferA.data());
    ASSERT_TRUE(std::equal(WorkBufferA.begin(), WorkBufferA.end(), drawn.begin(), drawn.end())) << lump.name;
    // Reconverting must give identical bytes, and the 8-byte header must match the original's size
    // and offsets.
    ASSERT_TRUE(Convert(width, height, left, top) == converted) << lump.name;
    ASSERT_EQ(std::vector<uint8_t>(converted.begin(), converted.begin() + 8),
              std::vector<uint8_t>(original.begin(), original.begin() + 8));
  }
  // The count guards against a WAD load that yields few pictures and would let the loop pass on
  // almost nothing.
  EXPECT_GT(pictures, 2500);
}

}  // namespace
}  // namespace zeb::testing
