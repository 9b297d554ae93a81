// The browser's key loop.
#pragma once

#include <cstdint>

namespace zeb {

// Runs the key loop over the directory screen; returns on ESC or when the
// directory is empty.
void RunBrowser();
// Puts the list so that entry i is under the cursor.
void PositionOnEntry(int i);

}  // namespace zeb
