// Whole levels out and in: F4 on a map's marker writes the marker and all
// its lumps into the PWAD, and F7 and F8 on a marker take a level WAD (a
// marker and its lumps, as F4, deutex and the map editors write one) and
// replace the level in the open WAD or add it to a PWAD, under the marker's
// name.
#pragma once

#include <vector>

#include "zeb/transfer/lump_appender.h"

namespace zeb {

// Whether entry is a map's marker: an entry followed by level lumps.
bool IsMapMarker(int entry);

// The marker entry and its lumps as they stand in the open WAD.
std::vector<NamedLump> LevelOfOpenWad(int marker);

// F7 (key 65) or F8 (key 66) on a map's marker.
void ImportLevel(int key);

}  // namespace zeb
