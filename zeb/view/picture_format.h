// The game's picture format as every reader here takes it: the header, the
// column table and the posts of each column, for pictures of any size up to
// kMaxPictureSide a side; and the drawer of its columns into a bitmap of
// any size.
//
// A post's top delta is a byte. Pictures up to kAbsoluteTopRows rows tall
// read it as the row, as the games do. Taller ones follow DeePsea's
// tall-patch rule, which deutex, the editors and the source ports share: a
// top delta not greater than the previous post's top row counts from that
// row, so that rows below 254 can be reached (described on the Doom wiki's
// "Picture format" page).
#pragma once

#include <cstdint>

#include "zeb/platform/little_endian.h"

namespace zeb {

// The largest width and height of a picture: the PNG import's limit.
constexpr int kMaxPictureSide = 4096;
// Pictures taller than this place their posts by the tall-patch rule.
constexpr int kAbsoluteTopRows = 254;
constexpr uint8_t kEndOfColumn = 0xFF;
// Header and column table: width, height, left, top, then width offsets.
constexpr int kPictureHeaderBytes = 8;

inline int PictureWidth(const uint8_t* lump) { return static_cast<int16_t>(platform::LoadLe16(lump)); }
inline int PictureHeight(const uint8_t* lump) { return static_cast<int16_t>(platform::LoadLe16(lump + 2)); }
inline bool IsTallPicture(int height) { return height > kAbsoluteTopRows; }

// One post: its top row in the picture, its length as stored, and the
// pixels the lump holds of it (fewer than length where the lump ends).
struct Post {
  int top = 0;
  int length = 0;
  const uint8_t* pixels = nullptr;
  int available = 0;
};

// The posts of one column in order, walked only as far as the lump goes: a
// damaged offset or a missing end marker ends the column at the lump's end.
class PostWalker {
 public:
  PostWalker(const uint8_t* lump, int64_t size, int64_t start, bool tall)
      : lump_(lump), size_(size), at_(start < 0 ? size : start), tall_(tall) {}

  // The next post; false at the end marker or where the lump ends.
  bool Next(Post& post) {
    if (at_ >= size_ || lump_[at_] == kEndOfColumn || at_ + 1 >= size_) return false;
    const int delta = lump_[at_];
    post.length = lump_[at_ + 1];
    post.top = tall_ && delta <= previousTop_ ? previousTop_ + delta : delta;
    previousTop_ = post.top;
    const int64_t pixels = at_ + 3;
    const int64_t held = pixels >= size_ ? 0 : size_ - pixels;
    post.available = held < post.length ? static_cast<int>(held) : post.length;
    post.pixels = lump_ + (pixels < size_ ? pixels : size_);
    // A post cut off by the lump's end is the column's last.
    at_ = post.available < post.length ? size_ : pixels + post.length + 1;
    return true;
  }

 private:
  const uint8_t* lump_;
  int64_t size_;
  int64_t at_;
  bool tall_;
  int previousTop_ = -1;
};

// The start of column c's posts, or -1 when the column table ends before it.
inline int64_t ColumnStart(const uint8_t* lump, int64_t size, int c) {
  const int64_t entry = kPictureHeaderBytes + 4 * static_cast<int64_t>(c);
  return entry + 4 > size ? -1 : static_cast<int64_t>(platform::LoadLe32(lump + entry));
}

// Whether the lump is a whole picture: width and height 1 to
// kMaxPictureSide, every column offset inside the lump behind the table,
// every column's posts inside the picture's rows, each below the one
// before (an empty post, which tall pictures use to step down, may be
// followed by one at its row) and ended by the end marker inside the lump.
// The work is bounded by width x height whatever the lump holds.
bool IsValidPicture(const uint8_t* lump, int64_t size);

// A destination of rows of width bytes.
struct PictureSurface {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
};

// Draws the picture's columns into dest with its top-left pixel at
// (x0 + dx, y0 + dy), clipped to (x0, y0) .. (x1, y1) inclusive and to
// dest. A column ends at the first pixel below the clip (the posts after
// it lie lower still), the picture at the first column right of it.
// Nothing is read outside the lump nor written outside dest.
void DrawPictureColumns(const uint8_t* lump, int32_t size, const PictureSurface& dest, int x0, int y0, int dx,
                        int dy, int x1, int y1);

}  // namespace zeb
