// The map view's line routine: a straight line of pixels into a 320 x 200
// bitmap, cut to the bitmap first, so that no pixel lands outside it
// whatever the end points are.
#pragma once

#include <cstdint>

#include "zeb/platform/vga_size.h"

namespace zeb {

constexpr int kMapScreenWidth = platform::kVgaWidth;
constexpr int kMapScreenHeight = platform::kVgaHeight;

// Draws the line from (x0, y0) to (x1, y1), both ends included, in colour
// into bitmap (320-byte rows); only its part on the bitmap is drawn.
void DrawClippedLine(uint8_t* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);

// A pixel, dropped when it falls outside the bitmap.
inline void PutClippedPixel(uint8_t* bitmap, int32_t x, int32_t y, uint8_t colour) {
  if (x >= 0 && x < kMapScreenWidth && y >= 0 && y < kMapScreenHeight) bitmap[y * kMapScreenWidth + x] = colour;
}

}  // namespace zeb
