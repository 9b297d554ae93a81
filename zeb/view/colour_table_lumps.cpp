/*
 * Reads directory entries of the open WAD through ReadWad and hands their bytes to
 * ReadColourTables; also picks the palette that colour maps are drawn in.
 */
#include "zeb/view/colour_table_lumps.h"

#include <algorithm>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/lumps/wad_read_ahead.h"

namespace zeb {

namespace {

// The smaller of the two counts bounds every index used here.
int DirectorySize() { return std::min(EntryCount, static_cast<int32_t>(ResourceDirectory.size())); }

// The bytes of the entry that the file holds.
std::vector<uint8_t> ReadEntry(const WadDirEntry& entry) {
  std::vector<uint8_t> bytes;
  if (entry.offset < 0 || entry.size <= 0) return bytes;
  // Reads no further than the file's end: length 1000, offset 900 and size 300 read 100 bytes; the
  // second resize keeps what ReadWad returned.
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(WadLength() - entry.offset, 0, entry.size)));
  bytes.resize(ReadWad(entry.offset, bytes.size(), bytes.data()));
  return bytes;
}

}  // namespace

ColourTables ReadColourTablesOfEntry(int index, ColourTableKind kind) {
  if (index < 0 || index >= DirectorySize()) return ReadColourTables(kind, "", nullptr, 0);
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(index)];
  const std::vector<uint8_t> bytes = ReadEntry(entry);
  return ReadColourTables(kind, entry.name, bytes.data(), bytes.size());
}

void PaletteForColourMaps(uint8_t palette8[768]) {
  for (int i = DirectorySize() - 1; i >= 0; --i) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
    if (!NamePrefixEquals(entry.name, "PLAYPAL", 8)) continue;
    if (entry.offset >= 0 && entry.size >= static_cast<int32_t>(kPaletteBytes) &&
        ReadWad(entry.offset, kPaletteBytes, palette8) == kPaletteBytes)
      return;
    // Only the last PLAYPAL is tried; if it is short or unreadable, the game palette is used.
    break;
  }
  // The DAC's 6-bit palette of "Palette choice", widened as the DAC shows it.
  const uint8_t* game = Settings[kPaletteChoice] == 1 ? HereticPalette : DoomPalette;
  // Rounded: 63 gives 255, and 32 gives 130.
  for (size_t i = 0; i < kPaletteBytes; ++i) palette8[i] = static_cast<uint8_t>(((game[i] & 63) * 255 + 31) / 63);
}

}  // namespace zeb
