// The map under the cursor on the graphics screen, with keys to move about.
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

// Scan codes of the keys the view answers to after the 0 of an extended key.
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;

// The caption at the top left, in the video BIOS's teletype output.
void WriteCaption(platform::Machine& pc, const LevelMap& map, uint8_t colour) {
  pc.SetCursor(0, 0);
  for (const std::string& line : MapCaption(map)) {
    for (char c : line) platform::GraphicsTeletype(pc, static_cast<uint8_t>(c), colour);
    platform::GraphicsTeletype(pc, '\r', colour);
    platform::GraphicsTeletype(pc, '\n', colour);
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

  // The palette stays black until the first frame is whole.
  EnterGraphicsMode();
  MapView view = FitMapView(map);
  bool paletteLoaded = false;
  for (;;) {
    DrawLevelMap(map, view, colours, pc.vgaMemory);
    WriteCaption(pc, map, colours.text);
    if (!paletteLoaded) LoadGamePalette();
    paletteLoaded = true;
    const uint8_t key = pc.ReadKey();
    if (key == '+') {
      view = ZoomMapView(map, view, 1);
    } else if (key == '-') {
      view = ZoomMapView(map, view, -1);
    } else if (key == 0) {
      // An extended key the view does not use is taken whole: it only leaves.
      const uint8_t scan = pc.ReadKey();
      if (scan == kScanHome)
        view = FitMapView(map);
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
