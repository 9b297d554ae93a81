#include "zeb/view/large_picture.h"

#include <algorithm>

#include "zeb/core/settings.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

bool Framed() { return Settings[kWindowAndRealPalette] == 2 && !TextureViewMode; }

// The picture's row or column at the centre of the i-th of n screen pixels
// that show length of them.
inline int SourceOf(int i, int n, int length) {
  return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * length / (2 * static_cast<int64_t>(n)));
}

void DrawFitted(const uint8_t* lump, int32_t size, uint8_t* screen) {
  const int width = PictureWidth(lump), height = PictureHeight(lump);
  const ScreenRect rect = FittedRect(width, height);
  if (Framed())
    DrawPictureFrame(screen, static_cast<int16_t>(rect.x), static_cast<int16_t>(rect.y),
                     static_cast<int16_t>(rect.width), static_cast<int16_t>(rect.height));
  // The picture's row behind each screen row, rising with it.
  int sourceRow[kScreenHeight];
  for (int j = 0; j < rect.height; ++j) sourceRow[j] = SourceOf(j, rect.height, height);
  const int* const rowsBegin = sourceRow;
  const int* const rowsEnd = sourceRow + rect.height;
  const bool tall = IsTallPicture(height);
  for (int i = 0; i < rect.width; ++i) {
    const int64_t start = ColumnStart(lump, size, SourceOf(i, rect.width, width));
    if (start < 0) continue;
    uint8_t* const column = screen + rect.y * kScreenWidth + rect.x + i;
    PostWalker posts(lump, size, start, tall);
    Post post;
    while (posts.Next(post)) {
      // Below the picture's last row no screen row shows anything: the
      // column ends there, as the drawer ends one below its clip.
      if (post.top >= height) break;
      const int end = post.top + post.available;
      for (const int* row = std::lower_bound(rowsBegin, rowsEnd, post.top); row < rowsEnd && *row < end; ++row)
        column[(row - rowsBegin) * kScreenWidth] = post.pixels[*row - post.top];
    }
  }
}

// At full size along one side: where the picture starts on the screen.
int FullSizeOrigin(int length, int screen, int first) {
  return length > screen ? -first : (screen - length) / 2;
}

}  // namespace

ScreenRect FittedRect(int width, int height) {
  ScreenRect rect;
  if (width < 1 || height < 1) return rect;
  // The side that fills the screen is the one whose ratio to it is larger.
  if (static_cast<int64_t>(width) * kScreenHeight >= static_cast<int64_t>(height) * kScreenWidth) {
    rect.width = kScreenWidth;
    rect.height = static_cast<int>((static_cast<int64_t>(height) * kScreenWidth + width / 2) / width);
  } else {
    rect.height = kScreenHeight;
    rect.width = static_cast<int>((static_cast<int64_t>(width) * kScreenHeight + height / 2) / height);
  }
  rect.width = std::clamp(rect.width, 1, kScreenWidth);
  rect.height = std::clamp(rect.height, 1, kScreenHeight);
  rect.x = (kScreenWidth - rect.width) / 2;
  rect.y = (kScreenHeight - rect.height) / 2;
  return rect;
}

LargePictureView PanLargePicture(int width, int height, const LargePictureView& view, int dx, int dy) {
  LargePictureView moved = view;
  if (view.fitted) {
    moved.fitted = false;
    moved.left = (width - kScreenWidth) / 2;
    moved.top = (height - kScreenHeight) / 2;
  }
  moved.left = std::clamp(moved.left + dx, 0, std::max(width - kScreenWidth, 0));
  moved.top = std::clamp(moved.top + dy, 0, std::max(height - kScreenHeight, 0));
  return moved;
}

void DrawLargePicture(const uint8_t* lump, int32_t size, const LargePictureView& view, uint8_t* screen) {
  if (size < kPictureHeaderBytes) return;
  const int width = PictureWidth(lump), height = PictureHeight(lump);
  if (width < 1 || height < 1) return;
  if (view.fitted) {
    DrawFitted(lump, size, screen);
    return;
  }
  const int x0 = FullSizeOrigin(width, kScreenWidth, view.left);
  const int y0 = FullSizeOrigin(height, kScreenHeight, view.top);
  // The frame leaves out its sides beyond the screen.
  if (Framed())
    DrawPictureFrame(screen, static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(width),
                     static_cast<int16_t>(height));
  DrawPictureColumns(lump, size, PictureSurface{screen, kScreenWidth, kScreenHeight}, x0, y0, 0, 0,
                     kScreenWidth - 1, kScreenHeight - 1);
}

}  // namespace zeb
