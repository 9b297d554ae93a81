#include <string>

#include "zeb/browser/browser.h"
#include "zeb/core/palettes.h"
#include "zeb/core/run.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/presenter.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"

namespace zeb {

void DosShell() {
  // The shell gets the memory of the work buffers while it runs.
  ReleaseWorkBuffers();
  ResetTextMode();
  PutText(0, 0, 0, 15, "\360 ZEB v1.2 DOS Shell, type EXIT to return...");
  auto& pc = platform::Pc();
  pc.ConsoleWrite("\n\n");
  const std::string interpreter = platform::DosGetEnvironment("COMSPEC");
  if (!interpreter.empty() && pc.presenter() != nullptr) pc.presenter()->RunCommand(pc, interpreter);
  AllocateWorkBuffers();
  // Back to the browser's text mode and colours.
  ResetTextMode();
  LoadPalette(TextPalette);
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
