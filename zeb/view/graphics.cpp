/*
 * Draws picture and flat lumps from the open WAD into 320 x 200 byte buffers and switches between
 * the text and graphics screens. DrawPicture gets the lump's size from LumpSizeAt when none is
 * given, cuts it to the file, reads the lump into a reused buffer and passes the bytes actually
 * read to DrawPictureData. DrawPictureData sends flats (GraphicKind 2) to DrawFlat, and sends
 * pictures to the column drawer after centring and framing them.
 */
#include "zeb/view/graphics.h"

#include <cstring>
#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/modes.h"
#include "zeb/view/palettes.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint8_t kBackground = 247;
constexpr int kFlatSide = 64;

bool WindowAndRealPalette() { return Settings[kWindowAndRealPalette] == 2; }

// Drops any pixel outside the buffer, so DrawFlat needs no clipping of its own.
inline void PutPixel(uint8_t* dest, int x, int y, uint8_t colour) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) dest[y * kWidth + x] = colour;
}

// Fills 64 rows of 64 bytes from (x0, y0) and stops at the first byte past size, so a short lump
// leaves the rest of the square as it was. For example, size 100 fills row 0 and the first 36
// pixels of row 1.
void DrawFlat(const uint8_t* lump, int32_t size, int x0, int y0, uint8_t* dest) {
  // The flat layout frames the viewer's square wherever the flat goes.
  if (WindowAndRealPalette()) DrawPictureFrame(dest, 128, 68, kFlatSide, kFlatSide);
  for (int r = 0; r < kFlatSide; ++r) {
    int y = y0 + r;
    for (int i = 0; i < kFlatSide; ++i) {
      int32_t at = r * kFlatSide + i;
      if (at >= size) return;
      PutPixel(dest, x0 + i, y, lump[at]);
    }
  }
}

}  // namespace

// Takes the largest size among entries at this offset, looking only below both EntryCount and the
// directory's length. With no such entry it uses the file's remainder past offset, and returns 0
// when no file is open or the offset is at or past the end.
int32_t LumpSizeAt(int32_t offset) {
  int32_t size = -1;
  for (int32_t i = 0; i < EntryCount && i < static_cast<int32_t>(ResourceDirectory.size()); ++i)
    if (ResourceDirectory[i].offset == offset && ResourceDirectory[i].size > size) size = ResourceDirectory[i].size;
  if (size < 0 && OpenWad) {
    int64_t rest = OpenWad->Length() - offset;
    size = rest > 0 ? static_cast<int32_t>(rest) : 0;
  }
  return size < 0 ? 0 : size;
}

void DrawPictureFrame(uint8_t* dest, int16_t x16, int16_t y16, int16_t w16, int16_t h16) {
  const uint8_t colour = Settings[kPaletteChoice] == 1 ? 35 : 4;
  const int x = x16, y = y16, w = w16, h = h16;
  // Frame pixels outside the 320 x 200 area are dropped; the loops only
  // visit the visible stretch of each side.
  auto row = [&](int yy) {
    if (yy < 0 || yy >= kHeight) return;
    for (int xx = x < 0 ? 0 : x; xx < x + w && xx < kWidth; ++xx) dest[yy * kWidth + xx] = colour;
  };
  auto column = [&](int xx) {
    if (xx < 0 || xx >= kWidth) return;
    for (int yy = y < 0 ? 0 : y; yy < y + h && yy < kHeight; ++yy) dest[yy * kWidth + xx] = colour;
  };
  // The four sides lie one pixel outside the rectangle, so the frame never covers the picture, and
  // its four corner pixels are not drawn.
  row(y - 1);
  row(y + h);
  column(x - 1);
  column(x + w);
  if (WindowAndRealPalette()) {
    // The fill is clipped like the sides; a rectangle wholly off one edge gives right <= left and
    // writes nothing.
    int left = x < 0 ? 0 : x, right = x + w < kWidth ? x + w : kWidth;
    for (int yy = y < 0 ? 0 : y; yy < y + h && yy < kHeight; ++yy)
      if (right > left) std::memset(dest + yy * kWidth + left, kBackground, right - left);
  }
}

void DrawPictureData(const uint8_t* lump, int32_t size, int16_t x0in, int16_t y0in, int16_t dx, int16_t dy,
                     int16_t x1, int16_t y1, uint8_t* dest) {
  int x0 = x0in, y0 = y0in;
  if (GraphicKind == 2) {
    DrawFlat(lump, size, x0, y0, dest);
    return;
  }
  if (size < kPictureHeaderBytes) return;
  const int width = PictureWidth(lump);
  const int height = PictureHeight(lump);
  // kCentre in x0 also replaces y0; for example, a 64 x 32 picture lands at (128, 84).
  if (x0 == kCentre) {
    x0 = (kWidth - width) / 2;
    y0 = (kHeight - height) / 2;
  }
  if (WindowAndRealPalette() && !TextureViewMode)
    DrawPictureFrame(dest, static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(width),
                     static_cast<int16_t>(height));

  DrawPictureColumns(lump, size, PictureSurface{dest, kWidth, kHeight}, x0, y0, dx, dy, x1, y1);
}

void DrawPicture(int32_t offset, int32_t size, int16_t x0, int16_t y0, int16_t dx, int16_t dy, int16_t x1,
                 int16_t y1, uint8_t* dest) {
  static std::vector<uint8_t> lump;
  if (!OpenWad || size < 0 || offset < 0) return;
  int64_t rest = OpenWad->Length() - offset;
  // A size past the file's end is cut to what the file holds, and only the count actually read is
  // drawn, so a failed seek draws nothing.
  if (size > rest) size = rest > 0 ? static_cast<int32_t>(rest) : 0;
  lump.resize(static_cast<size_t>(size));
  size_t got = 0;
  if (size > 0 && OpenWad->Seek(offset)) got = OpenWad->Read(lump.data(), lump.size());
  DrawPictureData(lump.data(), static_cast<int32_t>(got), x0, y0, dx, dy, x1, y1, dest);
}

void DrawPicture(int32_t offset, int16_t x0, int16_t y0, int16_t dx, int16_t dy, int16_t x1, int16_t y1,
                 uint8_t* dest) {
  DrawPicture(offset, LumpSizeAt(offset), x0, y0, dx, dy, x1, y1, dest);
}

void EnterGraphicsMode() {
  platform::Pc().SetVideoMode(0x13);
  LoadPalette(BlackPalette);
}

void LeaveGraphicsMode() {
  platform::Pc().SetVideoMode(0x03);
  LoadPalette(TextPalette);
}

void LoadGamePalette() { LoadPalette(Settings[kPaletteChoice] == 1 ? HereticPalette : DoomPalette); }

// Copies each word through a two-byte temporary, lowest address first; when dest lies just above
// source, later words read bytes this loop already wrote.
void CopyWords(const void* source, void* dest, int count) {
  // Word by word upwards, as the original copy does, also for overlaps.
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(dest);
  for (int i = 0; i < count; ++i) {
    uint8_t word[2] = {from[2 * i], from[2 * i + 1]};
    to[2 * i] = word[0];
    to[2 * i + 1] = word[1];
  }
}

}  // namespace zeb
