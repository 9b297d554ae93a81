#include "zeb/image/picture_bitmap.h"

#include <algorithm>
#include <cstring>

#include "zeb/platform/little_endian.h"
#include "zeb/platform/vga_size.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

constexpr int kFlatSide = 64;
// The drawer's own 320 x 200 area, which a picture drawn for the export
// covered before it was drawn at its own size.
constexpr int kScreenWidth = platform::kVgaWidth;
constexpr int kScreenHeight = platform::kVgaHeight;

void PutLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Writes the top deltas of one column's posts. Rows above 254 are written
// as they are. Below, the tall-patch rule counts a delta from the previous
// post's top when it is not greater than that top: an empty post at 254
// steps there, each further one 254 rows on, and a post is placed at most
// 253 rows below the last step. A post never carries pixels at a delta of
// 254, which deutex reads as a step whatever the post holds; and a post
// that starts above row 254 ends there, so that the step to row 254 never
// lies inside a post. deutex writes its tall pictures the same way.
class PostPlacer {
 public:
  explicit PostPlacer(std::vector<uint8_t>& out) : out_(out) {}

  void Post(int row, const uint8_t* pixels, int length) {
    if (row < kAbsoluteTopRows) {
      Put(row, row, pixels, length);
      return;
    }
    if (top_ < kAbsoluteTopRows) Put(kAbsoluteTopRows, kAbsoluteTopRows, nullptr, 0);
    while (row - top_ >= kAbsoluteTopRows) Put(top_ + kAbsoluteTopRows, kAbsoluteTopRows, nullptr, 0);
    Put(row, row - top_, pixels, length);
  }

 private:
  void Put(int row, int delta, const uint8_t* pixels, int length) {
    out_.push_back(static_cast<uint8_t>(delta));
    out_.push_back(static_cast<uint8_t>(length));
    // Each post's spare bytes repeat its first and last pixel (an empty
    // post's are 0).
    out_.push_back(length > 0 ? pixels[0] : 0);
    out_.insert(out_.end(), pixels, pixels + length);
    out_.push_back(length > 0 ? pixels[length - 1] : 0);
    top_ = row;
  }

  std::vector<uint8_t>& out_;
  int top_ = -1;
};

}  // namespace

IndexedBitmap PictureToBitmap(const uint8_t* lump, int32_t size, int width, int height) {
  if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide) return {};
  // Drawn over at least the screen's area, as the export drew into it: the
  // rule that a column ends below the clip then cuts the same posts.
  const int areaWidth = std::max(width, kScreenWidth), areaHeight = std::max(height, kScreenHeight);
  IndexedBitmap area(areaWidth, areaHeight, kTransparentIndex);
  DrawPictureColumns(lump, size, PictureSurface{area.pixels.data(), areaWidth, areaHeight}, 0, 0, 0, 0,
                     areaWidth - 1, areaHeight - 1);
  if (areaWidth == width && areaHeight == height) return area;
  IndexedBitmap bitmap(width, height, kTransparentIndex);
  for (int y = 0; y < height; ++y) std::memcpy(bitmap.Row(y), area.Row(y), static_cast<size_t>(width));
  return bitmap;
}

IndexedBitmap PictureToBitmap(const uint8_t* lump, int32_t size) {
  if (size < kPictureHeaderBytes) return {};
  return PictureToBitmap(lump, size, PictureWidth(lump), PictureHeight(lump));
}

IndexedBitmap FlatToBitmap(const uint8_t* lump, int32_t size) {
  IndexedBitmap flat(kFlatSide, kFlatSide, kTransparentIndex);
  std::memcpy(flat.pixels.data(), lump, static_cast<size_t>(std::clamp(size, 0, kFlatSide * kFlatSide)));
  return flat;
}

std::vector<uint8_t> EncodePicture(const PixelRows& rows, int width, int height, int16_t left, int16_t top,
                                   int longestPost) {
  longestPost = std::clamp(longestPost, 1, kLongestPost);
  int w = std::min(width, kMaxPictureSide), h = std::min(height, kMaxPictureSide);
  // A picture without rows has no columns either.
  if (w < 1 || h < 1) w = h = 0;
  std::vector<uint8_t> out;
  PutLe16(out, w);
  PutLe16(out, h);
  PutLe16(out, left);
  PutLe16(out, top);
  out.resize(kPictureHeaderBytes + 4 * static_cast<size_t>(w));
  std::vector<uint8_t> column(static_cast<size_t>(h));
  for (int x = 0; x < w; ++x) {
    platform::StoreLe32(out.data() + kPictureHeaderBytes + 4 * x, static_cast<uint32_t>(out.size()));
    for (int y = 0; y < h; ++y)
      column[y] = x < rows.width && y < rows.height ? rows.Row(y)[x] : kTransparentIndex;
    PostPlacer posts(out);
    int row = 0;
    for (;;) {
      while (row < h && column[row] == kTransparentIndex) ++row;
      if (row == h) break;
      const int start = row;
      // Ends at the next transparent pixel, after the longest post, or at
      // row 254 for a post above it in a picture that reaches below.
      int limit = std::min(h, start + longestPost);
      if (IsTallPicture(h) && start < kAbsoluteTopRows) limit = std::min(limit, kAbsoluteTopRows);
      while (row < limit && column[row] != kTransparentIndex) ++row;
      posts.Post(start, column.data() + start, row - start);
    }
    out.push_back(kEndOfColumn);
  }
  return out;
}

std::vector<uint8_t> EncodeFlat(const PixelRows& rows) {
  std::vector<uint8_t> out(kFlatSide * kFlatSide, kTransparentIndex);
  for (int y = 0; y < kFlatSide && y < rows.height; ++y)
    std::memcpy(out.data() + y * kFlatSide, rows.Row(y), static_cast<size_t>(std::min(kFlatSide, rows.width)));
  return out;
}

}  // namespace zeb
