// What the PNG writer and reader share about the game palette.
#pragma once

#include <cstdint>

namespace zeb {

// The transparent index of pictures, and the background around them.
constexpr uint8_t kPngTransparentIndex = 247;

}  // namespace zeb
