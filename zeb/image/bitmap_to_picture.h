// Turns the top-left rectangle of WorkBufferA into a resource of the game's
// picture format (colour 247 transparent), or a flat, in "ZEB.TMP".
#pragma once

#include <cstdint>

namespace zeb {

// A picture of width x height with the given offsets; for a current flat
// (GraphicKind 2) the 64 x 64 square instead. Sizes are limited to the
// 320 x 200 bitmap; a width or height below 1 gives an empty picture.
void BitmapToPicture(int16_t width, int16_t height, int16_t leftOffset, int16_t topOffset);

}  // namespace zeb
