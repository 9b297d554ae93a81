// The game's picture format (width, height, left and top offset, one
// offset per column, each column a list of posts ending in 0xFF) to and
// from a bitmap of any size, in memory of its own: no screen, no work
// buffer, nothing global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb {

// The transparent colour: the holes between posts.
constexpr uint8_t kPictureHole = 247;
// The largest side a picture is decoded with or encoded from, the PNG
// files' own limit.
constexpr int kPictureMaxSide = 4096;

// Posts as long as their run of pixels; with at most 200 rows (the import
// dialog's limit) every length fits its byte.
constexpr int kUnsplitPosts = 255;
// deutex splits a run into posts of at most 128 rows, and the WADs built
// with it (Freedoom's) hold their pictures that way: a picture re-encoded
// with this limit comes out byte for byte as they have it.
constexpr int kDeutexPostRows = 128;

struct PictureBitmap {
  int width = 0, height = 0;
  int16_t left = 0, top = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row; kPictureHole where nothing is drawn
};

// Decodes a picture lump. False, unless every part of it lies inside the
// lump and inside the picture: sides of 1 to kPictureMaxSide, column
// offsets and posts inside the lump, each column ended by 0xFF, every post
// within the picture's rows. A post whose top is not below the previous
// one's continues from there (the "tall picture" convention, which lets
// columns go past row 254).
bool DecodePicture(const uint8_t* lump, size_t size, PictureBitmap& picture);

// Encodes width x height pixels (stride bytes apart from row to row) as a
// picture lump into out: maximal runs of non-hole pixels, split into posts
// of at most maxPostRows, each post's spare bytes copies of its first and
// last pixel, the columns one after another. Rows past 254 are reached
// with the tall picture convention. Sides below 1 give no columns.
void EncodePicture(const uint8_t* pixels, int stride, int width, int height, int16_t left, int16_t top,
                   int maxPostRows, std::vector<uint8_t>& out);
inline void EncodePicture(const PictureBitmap& picture, int maxPostRows, std::vector<uint8_t>& out) {
  EncodePicture(picture.pixels.data(), picture.width, picture.width, picture.height, picture.left, picture.top,
                maxPostRows, out);
}

}  // namespace zeb
