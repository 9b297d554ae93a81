#include "zeb/image/bitmap_to_picture.h"

#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/image/picture_codec.h"

namespace zeb {

namespace {

constexpr int kBitmapWidth = 320;
constexpr int kBitmapHeight = 200;

}  // namespace

void BitmapToPicture(int16_t width, int16_t height, int16_t leftOffset, int16_t topOffset) {
  auto file = DosFile::Open("ZEB.TMP", "wb+");
  if (!file) return;
  const uint8_t* bitmap = WorkBufferA.data();
  std::vector<uint8_t> out;

  if (GraphicKind == 2) {
    for (int y = 0; y < 64; ++y) out.insert(out.end(), bitmap + y * kBitmapWidth, bitmap + y * kBitmapWidth + 64);
  } else {
    // The column storage holds at most 320 columns of 200 rows.
    const int w = width > kBitmapWidth ? kBitmapWidth : width;
    const int h = height > kBitmapHeight ? kBitmapHeight : height;
    EncodePicture(bitmap, kBitmapWidth, w, h, leftOffset, topOffset, kUnsplitPosts, out);
  }
  file->Write(out.data(), out.size());
  file->Flush();
  file->Close();
}

}  // namespace zeb
