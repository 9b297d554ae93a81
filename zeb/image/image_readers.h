// Readers of the user's GIF and PCX files into a 320 x 200 bitmap. Pixel
// bytes are taken as game palette indices; the files' own palettes are not
// read. Pixels beyond the bitmap are dropped, and pixels the file does not
// cover keep what the bitmap held.
#pragma once

#include <cstdint>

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

}  // namespace zeb
