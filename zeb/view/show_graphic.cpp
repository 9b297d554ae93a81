// The picture or flat under the cursor on the graphics screen.
#include <cstring>
#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/platform/machine.h"
#include "zeb/transfer/wad_read_ahead.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"
#include "zeb/view/large_picture.h"
#include "zeb/view/picture_format.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

// Scan codes of the keys the view of a large picture answers to after the
// 0 of an extended key.
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;

// The lump of a picture larger than the screen, or nothing.
std::vector<uint8_t> LargePictureLump(const WadDirEntry& entry) {
  std::vector<uint8_t> lump;
  if (GraphicKind != 1 || entry.size < kPictureHeaderBytes) return lump;
  uint8_t head[4] = {};
  if (ReadWad(entry.offset, sizeof head, head) != sizeof head ||
      !IsLargerThanScreen(PictureWidth(head), PictureHeight(head)))
    return lump;
  lump.resize(static_cast<size_t>(entry.size));
  lump.resize(ReadWad(entry.offset, lump.size(), lump.data()));
  if (lump.size() < kPictureHeaderBytes) lump.clear();
  return lump;
}

// Fitted to the screen first; the arrows pan at full size, Home fits it
// again, any other key leaves (an extended one taken whole).
void ShowLargePicture(const std::vector<uint8_t>& lump) {
  platform::Machine& pc = platform::Pc();
  const int width = PictureWidth(lump.data()), height = PictureHeight(lump.data());
  const int32_t size = static_cast<int32_t>(lump.size());
  LargePictureView view;
  bool paletteLoaded = false;
  for (;;) {
    std::memset(pc.vgaMemory, 0, 320 * 200);
    DrawLargePicture(lump.data(), size, view, pc.vgaMemory);
    // Black until the first view is whole.
    if (!paletteLoaded) LoadGamePalette();
    paletteLoaded = true;
    if (pc.ReadKey() != 0) return;
    const uint8_t scan = pc.ReadKey();
    if (scan == kScanHome)
      view = LargePictureView{};
    else if (scan == kScanUp)
      view = PanLargePicture(width, height, view, 0, -kPanRows);
    else if (scan == kScanDown)
      view = PanLargePicture(width, height, view, 0, kPanRows);
    else if (scan == kScanLeft)
      view = PanLargePicture(width, height, view, -kPanColumns, 0);
    else if (scan == kScanRight)
      view = PanLargePicture(width, height, view, kPanColumns, 0);
    else
      return;
  }
}

}  // namespace

void ShowGraphic() {
  CurrentEntry = ListTop + CursorRow - 2;
  platform::Machine& pc = platform::Pc();
  if (CurrentEntry >= 0 && CurrentEntry < EntryCount && CurrentEntry < static_cast<int>(ResourceDirectory.size())) {
    const WadDirEntry& entry = ResourceDirectory[CurrentEntry];
    // The palette stays black while drawing, so the picture appears whole.
    EnterGraphicsMode();
    if (const std::vector<uint8_t> large = LargePictureLump(entry); !large.empty()) {
      ShowLargePicture(large);
    } else {
      if (GraphicKind == 2)
        DrawPicture(entry.offset, entry.size, 128, 68, 0, 0, 320, 200, pc.vgaMemory);
      else
        DrawPicture(entry.offset, entry.size, kCentre, kCentre, 0, 0, 320, 200, pc.vgaMemory);
      LoadGamePalette();
      // One character: the second code of an extended key stays for the browser.
      pc.ReadKey();
    }
    LeaveGraphicsMode();
  }
  DrawDirectoryScreen();
  if (!PNamesListMode && !PatchEditMode && !TextureViewMode) DrawDirectoryList();
}

}  // namespace zeb
