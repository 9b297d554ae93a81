// Lumps of the game's formats that the import and export tests move in and
// out of WADs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/batch_support.h"
#include "zeb/sound/sound_codecs.h"

namespace zeb::testing {

// A picture of the game's format: every column one post of its own colour.
inline Bytes Picture(int16_t width, int16_t height, int16_t left, int16_t top) {
  Bytes out = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
               static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
               static_cast<uint8_t>(top), static_cast<uint8_t>(top >> 8)};
  out.resize(8 + 4 * width);
  for (int x = 0; x < width; ++x) {
    PutU32(out, 8 + 4 * x, static_cast<uint32_t>(out.size()));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(height));
    for (int y = 0; y < height + 2; ++y) out.push_back(static_cast<uint8_t>(16 + x % 64));
    out.push_back(0xFF);
  }
  return out;
}

// A digitised sound lump of count samples at the rate.
inline Bytes SoundLump(uint16_t rate, size_t count) {
  Bytes samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(128 + (i % 50) - 25);
  return sound::EncodeSoundLump(rate, samples.data(), samples.size());
}
}  // namespace zeb::testing
