// The game's pictures and flats to bitmaps and back, of any size up to
// kMaxPictureSide a side: plain functions on heap buffers, for the browser's
// export and import and for whole-WAD batches alike.
#pragma once

#include <cstdint>
#include <vector>

#include "zeb/image/indexed_bitmap.h"

namespace zeb {

// The longest post a length byte gives, deutex's when it writes a tall
// picture's steps; and the longest deutex writes for a run of pixels, as
// the WADs built with it (Freedoom's) hold them: a picture encoded with it
// comes out of a WAD built by deutex byte for byte.
constexpr int kLongestPost = 254;
constexpr int kDeutexLongestPost = 128;

// The picture lump drawn into a bitmap of width x height, 247 where no post
// covers it: the pixels the drawer puts at (0, 0), damaged pictures
// included. Sizes outside 1..kMaxPictureSide give an empty bitmap.
IndexedBitmap PictureToBitmap(const uint8_t* lump, int32_t size, int width, int height);
// The same at the size its header gives.
IndexedBitmap PictureToBitmap(const uint8_t* lump, int32_t size);
// A flat's 64 x 64 pixels, its first 4096 bytes row by row; 247 where the
// lump is shorter.
IndexedBitmap FlatToBitmap(const uint8_t* lump, int32_t size);

// The top-left width x height rectangle of rows as a picture lump with the
// offsets, 247 transparent: each post a run of other colours, at most
// longestPost rows long (1..254), spare bytes copying its first and last
// pixel, columns one after another. Pixels beyond rows count as 247. Pictures taller than 254 rows
// place their posts below row 253 by the tall-patch rule
// (zeb/view/picture_format.h), as deutex writes them. Sizes are limited to
// 1..kMaxPictureSide; a width or height below 1 gives a picture without
// columns.
std::vector<uint8_t> EncodePicture(const PixelRows& rows, int width, int height, int16_t left, int16_t top,
                                   int longestPost = kLongestPost);
// The top-left 64 x 64 square of rows as a flat, 247 beyond rows.
std::vector<uint8_t> EncodeFlat(const PixelRows& rows);

}  // namespace zeb
