// The palettes or the colour maps of the lump under the cursor on the
// graphics screen, with keys to step through them.
#include <algorithm>
#include <string>

#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"
#include "zeb/view/colour_table_lumps.h"
#include "zeb/view/graphics.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

// Scan codes of the keys the viewer answers to after the 0 of an extended key.
constexpr uint8_t kScanF3 = 61, kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81;
// PgUp and PgDn move the colour maps' cursor by a quarter of Doom's light levels.
constexpr int kColourMapPage = 8;

// The next table after a key, or -1 for a key that leaves.
int Step(uint8_t scan, int shown, int count, ColourTableKind kind) {
  const int page = kind == ColourTableKind::kPalettes ? 1 : kColourMapPage;
  switch (scan) {
    case kScanUp: case kScanLeft: return std::max(shown - 1, 0);
    case kScanDown: case kScanRight: return std::min(shown + 1, count - 1);
    case kScanPgUp: return std::max(shown - page, 0);
    case kScanPgDn: return std::min(shown + page, count - 1);
    case kScanHome: return 0;
    case kScanEnd: return count - 1;
    default: return -1;
  }
}

void TellNoWholeTable(const ColourTables& tables) {
  const bool palettes = tables.kind == ColourTableKind::kPalettes;
  ShowMessageLines({tables.lumpName + " holds no whole " + (palettes ? "palette" : "colour map") + ":",
                    "its " + std::to_string(tables.stray) + " bytes are fewer than " +
                        std::to_string(TableBytes(tables.kind)) + "."});
}

}  // namespace

ColourTableChoice ShowColourTables(int start) {
  CurrentEntry = ListTop + CursorRow - 2;
  const ColourTableKind kind = ColourTableFlag == 2 ? ColourTableKind::kColourMaps : ColourTableKind::kPalettes;
  const ColourTables tables = ReadColourTablesOfEntry(CurrentEntry, kind);
  const int count = static_cast<int>(std::min<size_t>(tables.count, 1 << 30));
  if (count == 0) {
    TellNoWholeTable(tables);
    return {};
  }
  uint8_t mapPalette[768];
  if (kind == ColourTableKind::kColourMaps) PaletteForColourMaps(mapPalette);
  platform::Machine& pc = platform::Pc();
  int shown = std::clamp(start, 0, count - 1);
  ColourTableChoice choice;
  // The palette stays black until the first frame is whole.
  EnterGraphicsMode();
  for (;;) {
    uint8_t dac[768];
    if (kind == ColourTableKind::kPalettes) {
      DrawPaletteScreen(tables, static_cast<size_t>(shown), pc.vgaMemory);
      PaletteToDac(tables.Table(static_cast<size_t>(shown)), dac);
    } else {
      DrawColourMapScreen(tables, static_cast<size_t>(shown), mapPalette, pc.vgaMemory);
      PaletteToDac(mapPalette, dac);
    }
    LoadPalette(dac);
    if (pc.ReadKey() != 0) break;
    // An extended key the viewer does not use is taken whole: it only leaves.
    const uint8_t scan = pc.ReadKey();
    if (scan == kScanF3) {
      choice = {true, shown};
      break;
    }
    const int next = Step(scan, shown, count, kind);
    if (next < 0) break;
    shown = next;
  }
  LeaveGraphicsMode();
  DrawDirectoryScreen();
  return choice;
}

}  // namespace zeb
