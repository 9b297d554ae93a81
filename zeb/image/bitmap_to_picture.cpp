#include "zeb/image/bitmap_to_picture.h"

#include <vector>

#include "zeb/core/globals.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/platform/vga_size.h"

namespace zeb {

namespace {

constexpr uint8_t kTransparent = 247;
constexpr uint8_t kEndOfColumn = 0xFF;
constexpr int kBitmapWidth = platform::kVgaWidth;
constexpr int kBitmapHeight = platform::kVgaHeight;

void PutLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}


}  // namespace

void BitmapToPicture(int16_t width, int16_t height, int16_t leftOffset, int16_t topOffset) {
  auto file = DosFile::Open(platform::kTempFileName, "wb+");
  if (!file) return;
  const uint8_t* bitmap = WorkBufferA.data();
  std::vector<uint8_t> out;

  if (GraphicKind == 2) {
    for (int y = 0; y < 64; ++y) out.insert(out.end(), bitmap + y * kBitmapWidth, bitmap + y * kBitmapWidth + 64);
  } else {
    // The column storage holds at most 320 columns of 200 rows; a picture
    // without rows has no columns either.
    int w = width > kBitmapWidth ? kBitmapWidth : width;
    int h = height > kBitmapHeight ? kBitmapHeight : height;
    if (w < 1 || h < 1) w = h = 0;
    PutLe16(out, w);
    PutLe16(out, h);
    PutLe16(out, leftOffset);
    PutLe16(out, topOffset);
    out.resize(8 + 4 * static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
      platform::StoreLe32(out.data() + 8 + 4 * x, static_cast<uint32_t>(out.size()));
      int row = 0;
      for (;;) {
        while (row < h && bitmap[row * kBitmapWidth + x] == kTransparent) ++row;
        if (row == h) break;
        int top = row;
        while (row < h && bitmap[row * kBitmapWidth + x] != kTransparent) ++row;
        int length = row - top;
        // Each post's spare bytes repeat its first and last pixel.
        out.push_back(static_cast<uint8_t>(top));
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(bitmap[top * kBitmapWidth + x]);
        for (int y = top; y < row; ++y) out.push_back(bitmap[y * kBitmapWidth + x]);
        out.push_back(bitmap[(row - 1) * kBitmapWidth + x]);
        if (row == h) break;
      }
      out.push_back(kEndOfColumn);
    }
  }
  file->Write(out.data(), out.size());
  file->Flush();
  file->Close();
}

}  // namespace zeb
