// The picture or flat under the cursor on the graphics screen.
#include "zeb/core/globals.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/view/graphics.h"
#include "zeb/view/viewers.h"

namespace zeb {

void ShowGraphic() {
  CurrentEntry = ListTop + CursorRow - 2;
  platform::Machine& pc = platform::Pc();
  if (CurrentEntry >= 0 && CurrentEntry < EntryCount && CurrentEntry < static_cast<int>(ResourceDirectory.size())) {
    const WadDirEntry& entry = ResourceDirectory[CurrentEntry];
    // The palette stays black while drawing, so the picture appears whole.
    EnterGraphicsMode();
    if (GraphicKind == 2)
      DrawPicture(entry.offset, entry.size, 128, 68, 0, 0, 320, 200, pc.vgaMemory);
    else
      DrawPicture(entry.offset, entry.size, kCentre, kCentre, 0, 0, 320, 200, pc.vgaMemory);
    LoadGamePalette();
    // One character: the second code of an extended key stays for the browser.
    pc.ReadKey();
    LeaveGraphicsMode();
  }
  DrawDirectoryScreen();
  if (!PNamesListMode && !PatchEditMode && !TextureViewMode) DrawDirectoryList();
}

}  // namespace zeb
