// Placeholders until the browser is built: the screen stays blank and the
// loop ends at once.
#include "zeb/browser/browser.h"
#include "zeb/core/setup_screen.h"
#include "zeb/ui/directory_screen.h"

namespace zeb {

void RunBrowser() {}
void PositionOnEntry(int) {}
void DrawDirectoryScreen() {}
void DrawDirectoryList() {}
void SetupScreen() {}

}  // namespace zeb
