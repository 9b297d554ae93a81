// Turns the top-left rectangle of WorkBufferA into a resource of the game's
// picture format (colour 247 transparent), or a flat, in "ZEB.TMP". The
// conversion itself, for bitmaps of any size, is zeb/image/picture_bitmap.h.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

// A picture of width x height with the given offsets; for a current flat
// (GraphicKind 2) the 64 x 64 square instead. Sizes are limited to the
// 320 x 200 bitmap; a width or height below 1 gives an empty picture.
void BitmapToPicture(int16_t width, int16_t height, int16_t leftOffset, int16_t topOffset);

// Writes a lump's bytes as the named file, created afresh; false when it
// cannot be created or completely written.
bool WritePictureFile(const char* name, const std::vector<uint8_t>& lump);

}  // namespace zeb
