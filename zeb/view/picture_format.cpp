#include "zeb/view/picture_format.h"

#include <algorithm>

namespace zeb {

namespace {

// Whether one column's posts are whole and lie inside the picture's rows.
bool IsValidColumn(const uint8_t* lump, int64_t size, int64_t at, int height, bool tall) {
  int previousTop = -1, previousEnd = 0;
  bool previousEmpty = false;
  for (;;) {
    if (at >= size) return false;
    const int delta = lump[at];
    if (delta == kEndOfColumn) return true;
    // The length, the spare bytes and the pixels, and a byte after them.
    if (at + 1 >= size) return false;
    const int length = lump[at + 1];
    const int top = tall && delta <= previousTop ? previousTop + delta : delta;
    // Each post below the one before; only an empty post may be followed
    // by one at its own row. So a column holds at most 2 x height + 2 posts.
    const bool below = top > previousTop || (previousEmpty && length > 0);
    if (!below || top < previousEnd || top + length > height) return false;
    at += length + 4;
    previousTop = top;
    previousEnd = top + length;
    previousEmpty = length == 0;
  }
}

}  // namespace

bool IsValidPicture(const uint8_t* lump, int64_t size) {
  if (size < kPictureHeaderBytes) return false;
  const int width = PictureWidth(lump), height = PictureHeight(lump);
  if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide) return false;
  const int64_t tableEnd = kPictureHeaderBytes + 4 * static_cast<int64_t>(width);
  if (tableEnd > size) return false;
  const bool tall = IsTallPicture(height);
  for (int c = 0; c < width; ++c) {
    const int64_t start = ColumnStart(lump, size, c);
    if (start < tableEnd || start >= size) return false;
    // Columns of the same data (a picture may share them) are checked once.
    if (c > 0 && start == ColumnStart(lump, size, c - 1)) continue;
    if (!IsValidColumn(lump, size, start, height, tall)) return false;
  }
  return true;
}

void DrawPictureColumns(const uint8_t* lump, int32_t size, const PictureSurface& dest, int x0, int y0, int dx,
                        int dy, int x1, int y1) {
  if (size < kPictureHeaderBytes || dest.pixels == nullptr) return;
  const int width = PictureWidth(lump);
  const bool tall = IsTallPicture(PictureHeight(lump));
  // The clip rectangle, cut to the destination.
  const int left = std::max(x0, 0);
  const int top = std::max(y0, 0);
  const int right = std::min(x1, dest.width - 1);
  const int bottom = std::min(y1, dest.height - 1);
  const int columnX = x0 + dx;
  const int rowY = y0 + dy;

  for (int c = 0; c < width; ++c) {
    const int x = columnX + c;
    if (x > right) break;
    // A column table cut short by the lump's end ends the picture.
    const int64_t start = ColumnStart(lump, size, c);
    if (start < 0) break;
    if (x < left) continue;
    PostWalker posts(lump, size, start, tall);
    Post post;
    uint8_t* const column = dest.pixels + x;
    while (posts.Next(post)) {
      const int y = rowY + post.top;
      // Pixels below the clip end the column: the posts after them lie lower still.
      const int last = std::min(y + post.available - 1, bottom);
      for (int row = std::max(y, top); row <= last; ++row)
        column[static_cast<int64_t>(row) * dest.width] = post.pixels[row - y];
      if (post.available > 0 && y + post.available - 1 > bottom) break;
    }
  }
}

}  // namespace zeb
