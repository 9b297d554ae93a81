// Readers of the user's GIF and PCX files into a 320 x 200 bitmap, or into
// one of the image's own size. Pixel bytes are taken as game palette
// indices; the files' own palettes are not read. Pixels beyond the bitmap
// are dropped, and pixels the file does not cover keep what the bitmap held.
#pragma once

#include <cstdint>

#include "zeb/image/indexed_bitmap.h"

namespace zeb {

// Decodes the PCX file named by SelectedFileName into bitmap (320-byte rows,
// 64000 bytes): lines of the bytes-per-line field (the width when that is
// smaller), up to the 256-colour palette when the file ends in one. 0, or -1
// when the file cannot be opened or its header read.
int ReadPcxFile(uint8_t* bitmap);
// Decodes the GIF file named by SelectedFileName into WorkBufferA, the rows
// of an interlaced image put in their places. 0 (also
// for data that end early); -1 when the file cannot be opened or ends before
// the LZW code size; -20 for a code size outside 2..9; -10 without memory.
int ReadGifFile();
// The LZW stream of the open GIF, lines of lineWidth pixels; results as above.
int GifLzwDecode(int lineWidth);
// Stores decoded pixels at the reader's column and row; always 0.
int PutGifLine(const uint8_t* pixels, int count);

// The named file into a bitmap of the image's own size (at most
// kMaxPictureSide a side: pixels beyond are dropped), 247 where the file's
// data do not reach; a PCX's rows beyond its header's height are kept too.
// Results as above; an empty bitmap on failure.
int ReadGifImage(const char* name, IndexedBitmap& bitmap);
int ReadPcxImage(const char* name, IndexedBitmap& bitmap);

}  // namespace zeb
