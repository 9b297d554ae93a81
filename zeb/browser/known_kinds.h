// The kinds of lumps zeb knows beyond pictures, sounds, music, demos and
// text screens, named for the status panel: the colour tables, the texture
// resources and PNAMES with their counts, the FM instrument bank, a map's
// marker with its number of lines and the lumps of a map. Cheap enough for
// every cursor step: the counts come from sizes and the header words.
#pragma once

#include <cstdint>
#include <string>

#include "zeb/core/wad_directory.h"

namespace zeb {

struct KnownKind {
  std::string type;   // for the panel's type cells; empty when zeb knows no such kind
  std::string usage;  // what is wrong with it, if anything
  int16_t colourTables = 0;  // 1 palettes, 2 colour maps
};

// The kind of entry `index`, whose first four header words the
// classification has read.
KnownKind NameKnownKind(const WadDirEntry& entry, int index);
// The type text of a level lump: the map it belongs to, or "Level Data" when
// no marker comes before its run.
std::string LevelLumpType(int index);

}  // namespace zeb
