// The viewers the browser opens for RET and F1.
#pragma once

namespace zeb {

// The picture or flat under the cursor on the graphics screen.
void ShowGraphic();
// The current resource as a scrollable hex dump.
void HexDump();
// The current resource as an 80 x 25 text-mode screen.
void ShowTextScreen();
// The map whose marker or level lump is under the cursor, on the graphics
// screen; arrows pan, + and - zoom, Home fits, any other key returns. False,
// with nothing shown, when the entry belongs to no map.
bool ShowLevelMap();
// The digitised sound under the cursor through the Sound Blaster, under a
// box; with "Sound output device" SP only the box.
void PlaySound();

}  // namespace zeb
