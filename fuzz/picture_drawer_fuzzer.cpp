// The picture and flat drawer on arbitrary lumps. The first byte chooses
// the kind, the settings and one of the placements the callers use; the
// rest is the lump.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/core/settings.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"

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
  zeb::DrawPictureData(lump.data(), static_cast<int32_t>(lump.size()), p.x0, p.y0, p.dx, p.dy, p.x1, p.y1,
                       screen.data());
  return 0;
}
