/*
 * Resets the program-wide state before ZebMain starts each run: shared globals, modes, search,
 * textures, the OPL driver and music player, and the loaded instrument bank.
 */
#include "zeb/app/startup.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/music/instrument_bank.h"
#include "zeb/music/mus_player.h"
#include "zeb/music/opl_driver.h"
#include "zeb/texture/texture_directory.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"

namespace zeb {

void ResetGlobals() {
  ResetSharedState();
  // The status panel's filler is set again here, right after the shared state is reset, so that it
  // classifies entries with ClassifyEntry.
  SetStatusPanelFiller(ClassifyEntry);
  ResetModes();
  ResetSearch();
  ResetTextureState();
  ResetOplDriver();
  ResetMusicPlayer();
  ReleaseBank();
}

}  // namespace zeb
