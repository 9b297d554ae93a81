// The image files of the picture export: GIF or PCX of the top-left
// width x height rectangle of a 320 x 200 bitmap, with the Doom palette.
#pragma once

#include <cstdint>

namespace zeb {

// Writes WorkBufferA to the file named by FirstFieldText; the first "."
// followed by g/G or p/P chooses GIF or PCX, and without one nothing is written.
void WriteImageFile(int width, int height);
void WriteGifFile(int width, int height);
void WritePcxFile(int width, int height, const uint8_t* bitmap);

}  // namespace zeb
