// The colour tables of the open WAD: the lump under the cursor read into
// whole tables, and the palette its colour maps are shown in.
#pragma once

#include <cstdint>

#include "zeb/view/colour_tables.h"

namespace zeb {

// The tables of entry `index` (as much of it as the file holds).
ColourTables ReadColourTablesOfEntry(int index, ColourTableKind kind);
// The palette colour maps are shown in, 8 bits a component: the first
// palette of the WAD's PLAYPAL (its last entry of that name, the one the game
// finds), else the game palette of "Palette choice".
void PaletteForColourMaps(uint8_t palette8[768]);

}  // namespace zeb
