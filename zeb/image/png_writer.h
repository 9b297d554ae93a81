// The PNG export: an 8-bit indexed PNG of the top-left rectangle of a
// bitmap, in the palette the WAD holds. A picture (not
// a flat) also gets index 247 transparent (tRNS) and its offsets in a grAb
// chunk, the convention of the Doom editing tools: two big-endian signed
// 32-bit numbers, left then top.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

struct PngPicture {
  int width = 0, height = 0;        // 1..kPngMaxSide each
  const uint8_t* palette = nullptr;  // 768 values (0..255), written as they are
  bool isPicture = false;            // false for a flat: no tRNS, no grAb
  int16_t left = 0, top = 0;
  int stride = 320;                  // bytes from one row of the bitmap to the next
  // A flat's index 247 transparent all the same, as deutex writes flats:
  // deutex reads an opaque pixel by its colour, which index 0 shares.
  bool flatTransparency = false;
};

// Whether an output name asks for a PNG: it ends in ".PNG" (any case).
bool IsPngName(const char* name);
// The PNG file's bytes; false when the sizes are out of range.
bool EncodePng(const uint8_t* bitmap, const PngPicture& picture, std::vector<uint8_t>& out);
// Writes the PNG to name. False when it cannot be written, and then no file
// of that name is left behind.
bool WritePngFile(const char* name, const uint8_t* bitmap, const PngPicture& picture);

}  // namespace zeb
