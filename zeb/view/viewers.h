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
// What the colour-table viewer was left with: F3 on the table shown.
struct ColourTableChoice {
  bool exportShown = false;
  int shown = 0;
};
// The palettes (ColourTableFlag 1) or colour maps (2) of the lump under the
// cursor on the graphics screen, from table `start` on: the arrows and
// PgUp/PgDn step, Home and End go to the first and the last, F3 returns
// asking for the shown table's export, any other key returns. A lump
// without a whole table gets a message box instead.
ColourTableChoice ShowColourTables(int start);
// The digitised sound under the cursor through the Sound Blaster, under a
// box; with "Sound output device" SP only the box.
void PlaySound();
// The PC speaker sound under the cursor through the PC's speaker, under the
// same box.
void PlaySpeakerSound();

}  // namespace zeb
