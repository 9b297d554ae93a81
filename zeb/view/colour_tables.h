// The game's colour tables: a palette lump (PLAYPAL), palettes of 256 red,
// green, blue triples of 8 bits each, and a colour-map lump (COLORMAP), maps
// of 256 palette indices, one for every light level and the invulnerability
// map after them. Only whole tables count: the bytes after the last whole
// one are a damaged tail, counted and never shown. The screens the viewers
// draw and the images F3 writes are pure functions of these bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

enum class ColourTableKind : uint8_t { kPalettes = 1, kColourMaps = 2 };

constexpr size_t kPaletteBytes = 768;
constexpr size_t kColourMapBytes = 256;
// Doom's colour maps: 32 light levels, brightest first, then invulnerability.
constexpr size_t kLightLevelMaps = 32;
constexpr size_t kInvulnerabilityMap = 32;

constexpr size_t TableBytes(ColourTableKind kind) {
  return kind == ColourTableKind::kPalettes ? kPaletteBytes : kColourMapBytes;
}

// How many whole tables a lump of size bytes holds, and what is left over.
struct TableCount {
  size_t whole = 0;
  size_t stray = 0;
};
constexpr TableCount CountTables(ColourTableKind kind, size_t size) {
  return {size / TableBytes(kind), size % TableBytes(kind)};
}

struct ColourTables {
  ColourTableKind kind = ColourTableKind::kPalettes;
  std::string lumpName;
  std::vector<uint8_t> bytes;  // the whole tables only
  size_t count = 0;
  size_t stray = 0;  // bytes after the last whole table

  const uint8_t* Table(size_t i) const { return bytes.data() + i * TableBytes(kind); }
};

// Splits a lump's bytes (any number) into whole tables.
ColourTables ReadColourTables(ColourTableKind kind, std::string lumpName, const uint8_t* lump, size_t size);

// A palette of 8-bit components as the 6-bit DAC takes it.
void PaletteToDac(const uint8_t* palette8, uint8_t dac[768]);

// What the viewers draw (320 x 200, rows of 320 bytes).
// Palette `shown`: a 16 x 16 grid of cells in colours 0 to 255, left to right
// and top to bottom, with the palette's number above; it is seen through the
// DAC loaded from that palette.
void DrawPaletteScreen(const ColourTables& palettes, size_t shown, uint8_t* screen);
// Every colour map as a row of 256 cells in the colours it maps 0 to 255 to,
// maps from top to bottom, a frame on the cursor's row and the cursor's map
// number below; seen through the DAC loaded from palette8.
void DrawColourMapScreen(const ColourTables& maps, size_t cursor, const uint8_t* palette8, uint8_t* screen);

// The cells' places on those screens, for the tests.
constexpr int kPaletteCellPitch = 10, kPaletteCellSide = 9;
constexpr int kPaletteGridX = (320 - 16 * kPaletteCellPitch) / 2, kPaletteGridY = 17;  // the lines between the cells start below text row 1
constexpr int kColourMapGridX = (320 - 256) / 2, kColourMapGridY = 12;
// The rows' height (at most 5 pixels, the last of them a gap) and the first
// map shown, so that the cursor's map is always on the screen.
struct ColourMapRows {
  int pitch = 5;
  size_t first = 0, shown = 0;
};
ColourMapRows LayOutColourMapRows(size_t count, size_t cursor);

// The image F3 writes of what a viewer shows, in rows of 320 bytes: a
// palette as 16 x 16 pixels in colours 0 to 255 with that palette's own
// colours; the colour maps as 256 x count pixels (a map a row) in palette8.
struct TableImage {
  std::vector<uint8_t> bitmap;  // 320 x height
  int width = 0, height = 0;
  uint8_t palette[768] = {};  // 8-bit components
};
// False when the image would be taller than the PNG writer's 200 rows.
bool MakePaletteImage(const ColourTables& palettes, size_t shown, TableImage& image);
bool MakeColourMapImage(const ColourTables& maps, const uint8_t* palette8, TableImage& image);

}  // namespace zeb
