// A text-mode screen resource (the games' end screens) shown as the game does.
#include <algorithm>

#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/view/graphics.h"
#include "zeb/view/viewers.h"

namespace zeb {

void ShowTextScreen() {
  platform::Machine& pc = platform::Pc();
  // The BIOS default colours are the ones the game's screens are made for.
  ResetTextMode();
  if (CurrentEntry >= 0 && CurrentEntry < static_cast<int>(ResourceDirectory.size()) && OpenWad) {
    const WadDirEntry& entry = ResourceDirectory[CurrentEntry];
    // Only the 4000 bytes of the 80 x 25 screen are visible; no more is copied.
    size_t bytes = static_cast<size_t>(std::clamp<int32_t>(entry.size, 0, platform::kTextBytes));
    if (OpenWad->Seek(entry.offset)) OpenWad->Read(pc.textMemory, bytes);
  }
  pc.SetCursor(0, 24);
  pc.ReadKey();
  LeaveGraphicsMode();
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
