// A GIF87a writer with its own LZW encoder. One file at a time: GifCreate,
// any number of GifWriteImage (pixels from WorkBufferA) or GifWriteRows,
// GifClose.
#pragma once

#include <cstdint>

#include "zeb/image/indexed_bitmap.h"

namespace zeb {

// The smallest b in 1..8 with 2^b >= n.
int BitsForCount(int n);

// 0; -1 while a GIF is open; -2 when the file cannot be created; -3 when the
// header or the colour table cannot be written (the file is then closed).
// A colour resolution of 0 is derived from the map.
int GifCreate(int width, int height, int colourCount, const uint8_t* colourMap, int colourResolution,
              const char* fileName);
// 0; -1 without an open GIF; -3 when the descriptor, the local table, the
// image data or the closing zero byte cannot be written (the GIF stays open
// for GifClose). (-2, no memory for the encoder, does not occur: its table
// is kept from picture to picture.)
// A local colour count of 0 means no local table.
int GifWriteImage(int width, int height, int left, int top, bool interlaced, int localColourCount,
                  const uint8_t* localColourMap);
// The same with the pixels taken from source's top-left corner; those
// beyond it are written as 0.
int GifWriteRows(const PixelRows& source, int width, int height, int left, int top, bool interlaced,
                 int localColourCount, const uint8_t* localColourMap);
// 0; -1 without an open GIF; -3 when the trailer or data still buffered
// cannot be written. The file is closed in any case.
int GifClose();

}  // namespace zeb
