/*
 * Presents WorkBufferA as 320 x 200 rows of stride 320 for the image writers.
 */
#include "zeb/image/indexed_bitmap.h"

#include "zeb/core/globals.h"

namespace zeb {

PixelRows WorkBufferRows() {
  // A buffer smaller than kWorkBufferSize gives empty rows: null pixels, all sizes 0.
  if (WorkBufferA.size() < kWorkBufferSize) return {};
  return {WorkBufferA.data(), 320, 320, 200};
}

}  // namespace zeb
