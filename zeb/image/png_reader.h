// The reader of a user's PNG files into a bitmap of game palette indices,
// in any colour type an editor writes. An indexed PNG whose palette
// is the game's keeps its indices; any other colour is mapped to the nearest
// colour of the game palette, a colour of the palette to its own (lowest)
// index. Transparent pixels become 247.
#pragma once

#include <cstdint>

#include "zeb/image/indexed_bitmap.h"

namespace zeb {

// What a PNG says beyond its pixels.
struct PngFacts {
  int width = 0, height = 0;             // the file's own size
  bool hasOffsets = false;               // an intact grAb chunk was present
  int32_t storedLeft = 0, storedTop = 0;  // its offsets as it holds them
  int16_t left = 0, top = 0;             // the same limited to 16 bits with sign
  // Ancillary chunks whose CRC does not match are left out, as libpng leaves
  // out damaged ones by default; the user is told.
  bool damagedGrab = false, damagedTransparency = false;

  // Whether the offsets had to be limited to fit.
  bool OffsetsClamped() const { return hasOffsets && (left != storedLeft || top != storedTop); }
};

// Larger PNGs are refused before anything is inflated; the image data of
// one can then inflate to height x (1 + 8 x width) bytes at most.
constexpr int kPngMaxSide = 4096;

// Whether the named file begins with the PNG signature.
bool IsPngFile(const char* name);

// Decodes the PNG named into bitmap, at the file's own size. palette is the
// game palette, 768 values of 8 bits (the WAD's, WadPalette); for a picture
// index 247 is never chosen as a nearest colour, since it means
// transparent. 0, or -1 (and an empty bitmap) when the file cannot be
// opened or is no intact PNG (damaged, cut off, larger than kPngMaxSide,
// a critical chunk with a bad CRC).
int ReadPngImage(const char* name, IndexedBitmap& bitmap, const uint8_t* palette, bool picture, PngFacts& facts);
// The same into a 320 x 200 bitmap (320-byte rows, 64000 bytes): pixels
// beyond it are dropped, pixels the file does not cover keep what the bitmap
// held, and a file that cannot be read leaves it as it was.
int ReadPngFile(const char* name, uint8_t* bitmap, const uint8_t* palette, bool picture, PngFacts& facts);

}  // namespace zeb
