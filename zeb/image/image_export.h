// The image files of the picture export: GIF, PCX or PNG of the top-left
// width x height rectangle of a 320 x 200 bitmap, GIF and PCX with the Doom
// palette (PNG: zeb/image/png_writer.h).
#pragma once

#include <cstdint>

namespace zeb {

enum class ImageFormat { kGif, kPcx, kPng };

// The format an output name asks for: a name ending in ".PNG" (any case) a
// PNG, else the first "." followed by g/G or p/P a GIF or a PCX. A name that
// asks for none of them ("myimp", "my.bmp") gets "Primary graphic format",
// as a sound's name gets "Primary sound format": the export always writes.
ImageFormat ImageFormatForName(const char* name);

// Writes WorkBufferA to the file named by FirstFieldText in the format the
// name asks for (above). False when the file could not be created or
// completely written: a file begun is removed, so that no part of a picture
// passes for the whole.
bool WriteImageFile(int width, int height);
bool WriteGifFile(int width, int height);
bool WritePcxFile(int width, int height, const uint8_t* bitmap);

}  // namespace zeb
