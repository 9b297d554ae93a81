// The picture and flat drawer on arbitrary lumps. The first byte chooses
// the kind, the settings and one of the placements the callers use; the
// rest is the lump. A picture also goes through the large-picture view
// (fitted, or at full size panned to a corner the top bits choose), the
// check of whole pictures, and the export's bitmap of its own size, which
// encoded again must be whole and give the same pixels back.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/settings.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"
#include "zeb/view/large_picture.h"
#include "zeb/view/picture_format.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  zeb::SetDefaultSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  // A copy of exactly the lump's size, so that any read past it is caught.
  std::vector<uint8_t> lump(data + 1, data + size);
  zeb::GraphicKind = mode & 1 ? 2 : 1;
  zeb::Settings[zeb::kWindowAndRealPalette] = mode & 2 ? 2 : 1;
  zeb::Settings[zeb::kPaletteChoice] = mode & 4 ? 1 : 0;
  zeb::TextureViewMode = mode & 8 ? 1 : 0;
  struct Placement {
    int16_t x0, y0, dx, dy, x1, y1;
  };
  static const Placement kPlacements[4] = {
      {zeb::kCentre, zeb::kCentre, 0, 0, 320, 200},  // the viewer
      {0, 0, 0, 0, 320, 200},                        // the export
      {40, 30, -17, -9, 140, 90},                    // a patch in a texture
      {300, 190, 5, 3, 32767, 32767},                // off the edge
  };
  const Placement& p = kPlacements[(mode >> 4) & 3];
  // One screen for every input, as the program draws into the same buffer.
  static std::vector<uint8_t> screen(64000);
  const int32_t lumpSize = static_cast<int32_t>(lump.size());
  zeb::DrawPictureData(lump.data(), lumpSize, p.x0, p.y0, p.dx, p.dy, p.x1, p.y1, screen.data());
  if (zeb::GraphicKind != 1 || lumpSize < zeb::kPictureHeaderBytes) return 0;

  const int width = zeb::PictureWidth(lump.data()), height = zeb::PictureHeight(lump.data());
  zeb::LargePictureView view;
  if (mode & 64) {
    const int step = mode & 128 ? zeb::kMaxPictureSide : -zeb::kMaxPictureSide;
    view = zeb::PanLargePicture(width, height, view, step, -step);
  }
  zeb::DrawLargePicture(lump.data(), lumpSize, view, screen.data());
  zeb::IsValidPicture(lump.data(), lumpSize);

  // Small bitmaps keep the inputs quick; tall and wide pictures fit (such
  // as 4096 x 16 and 16 x 4096).
  constexpr int64_t kMostPixels = int64_t{1} << 16;
  if (width < 1 || height < 1 || int64_t{width} * height > kMostPixels) return 0;
  const zeb::IndexedBitmap bitmap = zeb::PictureToBitmap(lump.data(), lumpSize);
  if (width > zeb::kMaxPictureSide || height > zeb::kMaxPictureSide) {
    if (!bitmap.pixels.empty()) std::abort();
    return 0;
  }
  const std::vector<uint8_t> encoded = zeb::EncodePicture(zeb::RowsOf(bitmap), width, height, 0, 0);
  if (!zeb::IsValidPicture(encoded.data(), static_cast<int64_t>(encoded.size()))) std::abort();
  if (zeb::PictureToBitmap(encoded.data(), static_cast<int32_t>(encoded.size())).pixels != bitmap.pixels)
    std::abort();
  return 0;
}
