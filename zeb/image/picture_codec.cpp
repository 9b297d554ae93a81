#include "zeb/image/picture_codec.h"

#include <algorithm>

#include "zeb/platform/little_endian.h"

namespace zeb {

namespace {

constexpr uint8_t kEndOfColumn = 0xFF;
constexpr int kHeaderBytes = 8;
// The largest top a post's byte holds (255 ends the column).
constexpr uint8_t kMaxTopByte = 254;

void PutLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// The top byte of a post starting at row top, the previous post of the
// column starting at lastTop (-1 for none). Below row 255 the top is
// written as it is. Further down it is written as the distance from the
// previous post, which a reader takes as such because it is not larger
// than that post's top; where the distance is too large for that, empty
// posts step down first.
void PutTop(std::vector<uint8_t>& out, int top, int& lastTop) {
  while (top > kMaxTopByte && (top - lastTop > kMaxTopByte || top - lastTop > lastTop)) {
    // Read as row 254 while the previous post is above it, else as 254 rows
    // further down.
    out.insert(out.end(), {kMaxTopByte, 0, 0, 0});
    lastTop = lastTop < kMaxTopByte ? kMaxTopByte : lastTop + kMaxTopByte;
  }
  out.push_back(static_cast<uint8_t>(top <= kMaxTopByte ? top : top - lastTop));
  lastTop = top;
}

}  // namespace

bool DecodePicture(const uint8_t* lump, size_t size, PictureBitmap& picture) {
  if (size < kHeaderBytes) return false;
  const int width = static_cast<int16_t>(platform::LoadLe16(lump));
  const int height = static_cast<int16_t>(platform::LoadLe16(lump + 2));
  if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide) return false;
  if (kHeaderBytes + 4 * static_cast<size_t>(width) > size) return false;
  picture.width = width;
  picture.height = height;
  picture.left = static_cast<int16_t>(platform::LoadLe16(lump + 4));
  picture.top = static_cast<int16_t>(platform::LoadLe16(lump + 6));
  picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kPictureHole);
  for (int x = 0; x < width; ++x) {
    size_t at = platform::LoadLe32(lump + kHeaderBytes + 4 * x);
    int lastTop = -1;
    for (;;) {
      if (at >= size) return false;
      if (lump[at] == kEndOfColumn) break;
      if (at + 2 > size) return false;
      const int raw = lump[at], length = lump[at + 1];
      if (at + 4 + static_cast<size_t>(length) > size) return false;
      const int top = raw <= lastTop ? lastTop + raw : raw;
      if (top + length > height) return false;
      uint8_t* into = picture.pixels.data() + static_cast<size_t>(top) * width + x;
      for (int k = 0; k < length; ++k) into[static_cast<size_t>(k) * width] = lump[at + 3 + k];
      lastTop = top;
      at += 4 + static_cast<size_t>(length);
    }
  }
  return true;
}

void EncodePicture(const uint8_t* pixels, int stride, int width, int height, int16_t left, int16_t top,
                   int maxPostRows, std::vector<uint8_t>& out) {
  // A picture without rows has no columns either.
  if (width < 1 || height < 1) width = height = 0;
  out.clear();
  PutLe16(out, width);
  PutLe16(out, height);
  PutLe16(out, left);
  PutLe16(out, top);
  out.resize(kHeaderBytes + 4 * static_cast<size_t>(width));
  const int maxRows = std::clamp(maxPostRows, 1, 255);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * stride + x]; };
  for (int x = 0; x < width; ++x) {
    platform::StoreLe32(out.data() + kHeaderBytes + 4 * x, static_cast<uint32_t>(out.size()));
    int row = 0, lastTop = -1;
    for (;;) {
      while (row < height && at(x, row) == kPictureHole) ++row;
      if (row == height) break;
      const int start = row;
      while (row < height && at(x, row) != kPictureHole && row - start < maxRows) ++row;
      PutTop(out, start, lastTop);
      out.push_back(static_cast<uint8_t>(row - start));
      // Each post's spare bytes repeat its first and last pixel.
      out.push_back(at(x, start));
      for (int y = start; y < row; ++y) out.push_back(at(x, y));
      out.push_back(at(x, row - 1));
    }
    out.push_back(kEndOfColumn);
  }
}

}  // namespace zeb
