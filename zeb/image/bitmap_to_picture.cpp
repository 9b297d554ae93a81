/*
 * Encodes the top-left part of the work buffer as a picture lump, or as a flat when GraphicKind is
 * 2, and writes it to ZEB.TMP through WritePictureFile.
 */
#include "zeb/image/bitmap_to_picture.h"

#include <algorithm>
#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/image/picture_bitmap.h"

namespace zeb {

bool WritePictureFile(const char* name, const std::vector<uint8_t>& lump) {
  auto file = DosFile::Open(name, "wb+");
  if (!file) return false;
  bool written = file->Write(lump.data(), lump.size()) == lump.size();
  // Flush and Close run even after a short write, so the file is always closed; any failed step
  // makes the result false.
  written = file->Flush() && written;
  return file->Close() && written;
}

void BitmapToPicture(int16_t width, int16_t height, int16_t leftOffset, int16_t topOffset) {
  const PixelRows rows = WorkBufferRows();
  // The work buffer holds 320 columns of 200 rows.
  const std::vector<uint8_t> lump =
      GraphicKind == 2 ? EncodeFlat(rows)
                       : EncodePicture(rows, std::min<int>(width, rows.width), std::min<int>(height, rows.height),
                                       leftOffset, topOffset);
  // The result of the write is not passed on to the caller.
  WritePictureFile("ZEB.TMP", lump);
}

}  // namespace zeb
