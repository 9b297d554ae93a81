// The reader of a user's PNG files into a 320 x 200 bitmap of game palette
// indices, in any colour type an editor writes. An indexed PNG whose palette
// is the game's keeps its indices; any other colour is mapped to the nearest
// colour of the game palette. Transparent pixels become 247.
#pragma once

#include <cstdint>

namespace zeb {

// What a PNG says beyond its pixels.
struct PngFacts {
  int width = 0, height = 0;  // the file's own size
  bool hasOffsets = false;    // a grAb chunk was present
  int16_t left = 0, top = 0;  // its offsets, limited to 16 bits with sign
};

// Larger PNGs are refused before anything is inflated; the image data of
// one can then inflate to height x (1 + 8 x width) bytes at most.
constexpr int kPngMaxSide = 4096;

// Whether the named file begins with the PNG signature.
bool IsPngFile(const char* name);

// Decodes the PNG named into bitmap (320-byte rows, 64000 bytes): pixels
// beyond 320 x 200 are dropped, pixels the file does not cover keep what the
// bitmap held. palette is the game palette (768 DAC values, 0..63); for a
// picture index 247 is never chosen as a nearest colour, since it means
// transparent. 0, or -1 when the file cannot be opened or is no intact PNG
// (damaged, cut off, larger than kPngMaxSide).
int ReadPngFile(const char* name, uint8_t* bitmap, const uint8_t* palette, bool picture, PngFacts& facts);

}  // namespace zeb
