// The map under the cursor on the graphics screen, with keys to move about.
#include <algorithm>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/view/graphics.h"
#include "zeb/view/map_directory.h"
#include "zeb/view/map_drawer.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

constexpr uint8_t kTab = 9;
// Scan codes of the keys the view answers to after the 0 of an extended key.
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;

// The caption at the top left, in the video BIOS's teletype output, each
// row placed itself (a full row would move the cursor on by itself).
void WriteCaption(platform::Machine& pc, const std::vector<std::string>& caption, uint8_t colour) {
  for (size_t row = 0; row < caption.size(); ++row) {
    pc.SetCursor(0, static_cast<int>(row));
    for (char c : caption[row]) platform::GraphicsTeletype(pc, static_cast<uint8_t>(c), colour);
  }
}

}  // namespace

bool ShowLevelMap() {
  CurrentEntry = ListTop + CursorRow - 2;
  MapLocation where;
  if (!FindLevelMap(CurrentEntry, where)) return false;
  const LevelMap map = ReadLevelMap(where);
  const MapColours& colours = Settings[kPaletteChoice] == 1 ? kHereticMapColours : kDoomMapColours;
  platform::Machine& pc = platform::Pc();

  // The fitted map lies below the caption of either mode.
  MapMode mode = MapMode::kFullMap;
  const int captionRows = static_cast<int>(
      std::max(MapCaption(map, MapMode::kFullMap).size(), MapCaption(map, MapMode::kComputerMap).size()));

  // The palette stays black until the first frame is whole.
  EnterGraphicsMode();
  MapView view = FitMapView(map, captionRows);
  bool paletteLoaded = false;
  for (;;) {
    DrawLevelMap(map, view, colours, pc.vgaMemory, mode);
    WriteCaption(pc, MapCaption(map, mode), colours.text);
    if (!paletteLoaded) LoadGamePalette();
    paletteLoaded = true;
    const uint8_t key = pc.ReadKey();
    if (key == '+') {
      view = ZoomMapView(map, view, 1, captionRows);
    } else if (key == '-') {
      view = ZoomMapView(map, view, -1, captionRows);
    } else if (key == kTab) {
      mode = mode == MapMode::kFullMap ? MapMode::kComputerMap : MapMode::kFullMap;
    } else if (key == 0) {
      // An extended key the view does not use is taken whole: it only leaves.
      const uint8_t scan = pc.ReadKey();
      if (scan == kScanHome)
        view = FitMapView(map, captionRows);
      else if (scan == kScanUp)
        view = PanMapView(map, view, 0, -kMapPanPixels);
      else if (scan == kScanDown)
        view = PanMapView(map, view, 0, kMapPanPixels);
      else if (scan == kScanLeft)
        view = PanMapView(map, view, -kMapPanPixels, 0);
      else if (scan == kScanRight)
        view = PanMapView(map, view, kMapPanPixels, 0);
      else
        break;
    } else {
      break;
    }
  }
  LeaveGraphicsMode();
  DrawDirectoryScreen();
  return true;
}

}  // namespace zeb
