// The image files of the picture export: GIF or PCX of the top-left
// width x height rectangle of a 320 x 200 bitmap, with the Doom palette.
#pragma once

#include <cstdint>

namespace zeb {

// Writes WorkBufferA to the file named by FirstFieldText; the first "."
// followed by g/G or p/P chooses GIF or PCX, and without one nothing is
// written (and nothing failed). False when the file could not be created or
// completely written: a file begun is removed, so that no part of a picture
// passes for the whole.
bool WriteImageFile(int width, int height);
bool WriteGifFile(int width, int height);
bool WritePcxFile(int width, int height, const uint8_t* bitmap);

}  // namespace zeb
