/*
 * Supplies the 8-bit palette for pictures: the open WAD's last PLAYPAL entry, read afresh at each
 * call, or else a copy of a built-in table chosen by the palette setting.
 */
#include "zeb/image/wad_palette.h"

#include <algorithm>

#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"

namespace zeb {

Palette8 BuiltInPalette(int paletteChoice) {
  Palette8 palette;
  const uint8_t* table = paletteChoice == 1 ? HereticPalette8 : DoomPalette8;
  std::copy(table, table + 768, palette.begin());
  return palette;
}

Palette8 WadPalette() {
  if (OpenWad)
    for (int32_t i = EntryCount - 1; i >= 0; --i) {
      const WadDirEntry& entry = ResourceDirectory[i];
      // Every export asks: a look at the first letter passes most names by.
      if ((entry.name[0] & 0xDF) != 'P' || !NamePrefixEquals(entry.name, "PLAYPAL", 8)) continue;
      Palette8 palette;
      if (entry.size >= 768 && OpenWad->ReadAt(entry.offset, palette.data(), 768) == 768) return palette;
      // A PLAYPAL that is too short or cannot be read ends the search, so earlier PLAYPAL entries
      // are not tried and the built-in palette is used.
      break;
    }
  return BuiltInPalette(Settings[kPaletteChoice]);
}

}  // namespace zeb
