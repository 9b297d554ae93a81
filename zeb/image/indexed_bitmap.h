// Bitmaps of game palette indices of any size: what the picture converters
// and the image files exchange, on the heap and apart from the 320 x 200
// work buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb {

// The transparent colour of pictures, and the background around them.
constexpr uint8_t kTransparentIndex = 247;

// width x height pixels, rows of width bytes.
struct IndexedBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;

  IndexedBitmap() = default;
  IndexedBitmap(int w, int h, uint8_t fill)
      : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0),
        pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

// Rows of pixels that another buffer holds: stride bytes from one row to the
// next, width x height of them valid. WorkBufferA is one (320 x 200), an
// IndexedBitmap another.
struct PixelRows {
  const uint8_t* pixels = nullptr;
  int stride = 0, width = 0, height = 0;

  const uint8_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

inline PixelRows RowsOf(const IndexedBitmap& bitmap) {
  return {bitmap.pixels.data(), bitmap.width, bitmap.width, bitmap.height};
}

// WorkBufferA as 320 x 200 rows; none while it is not allocated.
PixelRows WorkBufferRows();

}  // namespace zeb
