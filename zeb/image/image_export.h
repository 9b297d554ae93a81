// The image files of the picture export: GIF, PCX or PNG of the top-left
// width x height rectangle of a bitmap of any size, GIF and PCX with the
// Doom palette (PNG: zeb/image/png_writer.h).
#pragma once

#include <cstdint>

#include "zeb/image/indexed_bitmap.h"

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

// What an image file is made of: the top-left width x height pixels of rows
// (those beyond them written as 0) and, for a picture (not a flat), its
// offsets, which a PNG keeps.
struct ImageToWrite {
  PixelRows rows;
  int width = 0, height = 0;
  bool isPicture = false;
  int16_t left = 0, top = 0;
};
// The same writers for any bitmap, without the dialog's globals: the file
// named in the format the name asks for. Sizes up to what each format holds
// (65,535 a side for GIF and PCX, 4096 for PNG). False, with no file left,
// as WriteImageFile.
bool WriteImage(const char* name, const ImageToWrite& image);

}  // namespace zeb
