/*
 * Returns the Heretic palette when the palette setting is 1, otherwise Doom's.
 */
#include "zeb/image/png_palette.h"

#include "zeb/core/settings.h"
#include "zeb/view/palettes.h"

namespace zeb {

const uint8_t* ShownGamePalette() { return Settings[kPaletteChoice] == 1 ? HereticPalette : DoomPalette; }

}  // namespace zeb
