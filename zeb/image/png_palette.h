// The game palette as PNG files carry it: what the PNG writer and reader
// share.
#pragma once

#include <cstdint>

namespace zeb {

// The transparent index of pictures, and the background around them.
constexpr uint8_t kPngTransparentIndex = 247;

// A DAC component (0..63) as the 8-bit value image viewers expect:
// v * 255 / 63, rounded, so that 63 is full brightness.
inline uint8_t EightBitComponent(uint8_t sixBit) { return static_cast<uint8_t>(((sixBit & 63) * 255 + 31) / 63); }

// The 6-bit palette pictures are shown in: Doom's or Heretic's as "Palette
// choice" says, entry 247 as "Window & real palette" has made it.
const uint8_t* ShownGamePalette();

}  // namespace zeb
