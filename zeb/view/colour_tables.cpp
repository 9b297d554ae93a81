/*
 * Cuts a lump into whole palettes or colour maps and draws them one byte a pixel into a kWidth by
 * kHeight screen buffer, in colours the shown palette offers. ReadColourTables keeps only whole
 * tables and counts the rest as stray. The draw functions clear the screen to the darkest colour,
 * write BIOS-font text in the brightest and lay out the tables. The Make functions put the same
 * tables into a TableImage whose bitmap rows lie kWidth apart, like the screen's.
 */
#include "zeb/view/colour_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/vga_size.h"

namespace zeb {

namespace {

constexpr int kWidth = platform::kVgaWidth;
constexpr int kHeight = platform::kVgaHeight;
constexpr int kTextColumns = 40;
constexpr int kGlyphSide = 8;
// The colour maps' rows lie between the title row and the two rows below.
constexpr int kColourMapAreaEnd = 23 * kGlyphSide;
constexpr int kLargestRowPitch = 5;

// The colours the text and the ground are drawn in: the palette's darkest
// and brightest entries, so that the text stands out in a tinted palette too;
// and the one halfway between them for the lines between the palette's
// cells, where the darkest cells would vanish into the ground.
struct Contrast {
  uint8_t ground = 0, text = 0, lines = 0;
};

// The weights sum to 1000: white gives 255000 and black gives 0.
int Luminance(const uint8_t* rgb) { return 299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]; }

Contrast ContrastIn(const uint8_t* palette8) {
  Contrast c;
  int darkest = 1 << 30, brightest = -1;
  for (int i = 0; i < 256; ++i) {
    const int luminance = Luminance(palette8 + i * 3);
    // Strict comparisons keep the lowest index among equal luminances.
    if (luminance < darkest) darkest = luminance, c.ground = static_cast<uint8_t>(i);
    if (luminance > brightest) brightest = luminance, c.text = static_cast<uint8_t>(i);
  }
  const int middle = (darkest + brightest) / 2;
  int nearest = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int distance = std::abs(Luminance(palette8 + i * 3) - middle);
    if (distance < nearest) nearest = distance, c.lines = static_cast<uint8_t>(i);
  }
  return c;
}

void FillRect(uint8_t* screen, int x, int y, int w, int h, uint8_t colour) {
  // Clipped to the screen, so a rectangle may start off it.
  for (int row = std::max(y, 0); row < std::min(y + h, kHeight); ++row)
    for (int column = std::max(x, 0); column < std::min(x + w, kWidth); ++column)
      screen[row * kWidth + column] = colour;
}

// Text on the 8 x 8 cells of the BIOS font at text row `row`, cut at the
// screen's 40 columns; only the glyphs' set pixels are drawn.
void DrawText(uint8_t* screen, int column, int row, const std::string& text, uint8_t colour) {
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < kTextColumns; ++i) {
    const uint8_t* glyph = platform::VgaFontGlyph(static_cast<uint8_t>(text[i]));
    const int x0 = (column + static_cast<int>(i)) * kGlyphSide, y0 = row * kGlyphSide;
    for (int y = 0; y < kGlyphSide; ++y)
      for (int x = 0; x < kGlyphSide; ++x)
        if (glyph[y] & (0x80 >> x)) screen[(y0 + y) * kWidth + x0 + x] = colour;
  }
}

std::string Stray(size_t bytes) { return std::to_string(bytes) + " stray bytes"; }

std::string ColourMapUse(size_t map) {
  if (map < kLightLevelMaps) return ": light level " + std::to_string(map);
  if (map == kInvulnerabilityMap) return ": invulnerability";
  return "";
}

}  // namespace

ColourTables ReadColourTables(ColourTableKind kind, std::string lumpName, const uint8_t* lump, size_t size) {
  ColourTables tables;
  tables.kind = kind;
  tables.lumpName = std::move(lumpName);
  const TableCount count = CountTables(kind, size);
  tables.count = count.whole;
  tables.stray = count.stray;
  // Only whole tables are copied; the stray tail is kept as a count alone.
  tables.bytes.assign(lump, lump + count.whole * TableBytes(kind));
  return tables;
}

void PaletteToDac(const uint8_t* palette8, uint8_t dac[768]) {
  // Drops the two low bits: 255 gives 63, and 130 gives 32.
  for (size_t i = 0; i < kPaletteBytes; ++i) dac[i] = palette8[i] >> 2;
}

void DrawPaletteScreen(const ColourTables& palettes, size_t shown, uint8_t* screen) {
  if (shown >= palettes.count) return;
  const uint8_t* palette = palettes.Table(shown);
  const Contrast contrast = ContrastIn(palette);
  std::memset(screen, contrast.ground, kWidth * kHeight);
  DrawText(screen, 0, 0,
           palettes.lumpName + ": palette " + std::to_string(shown) + " (0 to " +
               std::to_string(palettes.count - 1) + ")",
           contrast.text);
  if (palettes.stray != 0) DrawText(screen, 0, 1, Stray(palettes.stray) + " not shown", contrast.text);
  // A block one pixel larger than the grid, in the lines colour; the gaps between cells, pitch
  // minus side, show it as lines.
  FillRect(screen, kPaletteGridX - 1, kPaletteGridY - 1, 16 * kPaletteCellPitch + 1, 16 * kPaletteCellPitch + 1,
           contrast.lines);
  // Sixteen colours a row: colour 37 is cell 5 of row 2.
  for (int colour = 0; colour < 256; ++colour)
    FillRect(screen, kPaletteGridX + colour % 16 * kPaletteCellPitch, kPaletteGridY + colour / 16 * kPaletteCellPitch,
             kPaletteCellSide, kPaletteCellSide, static_cast<uint8_t>(colour));
  DrawText(screen, 1, 24, "PgUp/PgDn: palette  F3: PNG  ESC: back", contrast.text);
}

ColourMapRows LayOutColourMapRows(size_t count, size_t cursor) {
  ColourMapRows rows;
  const size_t area = kColourMapAreaEnd - kColourMapGridY;
  // The rows share the area, from 1 pixel each up to 5; with more maps than pixel rows, only as
  // many maps as there are rows are shown.
  rows.pitch = count == 0 ? kLargestRowPitch : static_cast<int>(std::clamp<size_t>(area / count, 1, kLargestRowPitch));
  rows.shown = std::min(count, area / static_cast<size_t>(rows.pitch));
  // More maps than rows: the cursor's map in the middle where the ends allow.
  if (rows.shown < count && cursor > rows.shown / 2) rows.first = std::min(cursor - rows.shown / 2, count - rows.shown);
  return rows;
}

void DrawColourMapScreen(const ColourTables& maps, size_t cursor, const uint8_t* palette8, uint8_t* screen) {
  if (cursor >= maps.count) return;
  const Contrast contrast = ContrastIn(palette8);
  std::memset(screen, contrast.ground, kWidth * kHeight);
  std::string title = maps.lumpName + ": maps 0 to " + std::to_string(maps.count - 1);
  if (maps.stray != 0) title += ", " + Stray(maps.stray);
  DrawText(screen, 0, 0, title, contrast.text);

  const ColourMapRows rows = LayOutColourMapRows(maps.count, cursor);
  // A gap under every row, where there is room for one, takes the frame.
  const int cellHeight = rows.pitch > 1 ? rows.pitch - 1 : 1;
  for (size_t i = 0; i < rows.shown; ++i) {
    const uint8_t* map = maps.Table(rows.first + i);
    uint8_t* row = screen + (kColourMapGridY + static_cast<int>(i) * rows.pitch) * kWidth + kColourMapGridX;
    // Each map byte is one pixel, its own colour index, repeated down the cell.
    for (int y = 0; y < cellHeight; ++y) std::memcpy(row + y * kWidth, map, kColourMapBytes);
  }
  // first is at least the cursor minus half the shown rows, or count minus shown, so the cursor's
  // row is always among those drawn.
  const int y = kColourMapGridY + static_cast<int>(cursor - rows.first) * rows.pitch;
  // Without a gap the frame would cover the neighbouring maps, so pitch 1 gets only the side bars.
  if (rows.pitch > 1) {
    FillRect(screen, kColourMapGridX - 1, y - 1, 258, 1, contrast.text);
    FillRect(screen, kColourMapGridX - 1, y + cellHeight, 258, 1, contrast.text);
    FillRect(screen, kColourMapGridX - 1, y, 1, cellHeight, contrast.text);
    FillRect(screen, kColourMapGridX + 256, y, 1, cellHeight, contrast.text);
  }
  FillRect(screen, kColourMapGridX - 8, y, 5, cellHeight, contrast.text);
  FillRect(screen, kColourMapGridX + 260, y, 5, cellHeight, contrast.text);
  DrawText(screen, 0, 23, "Map " + std::to_string(cursor) + ColourMapUse(cursor), contrast.text);
  DrawText(screen, 1, 24, "Up/Down: map  F3: PNG  ESC: back", contrast.text);
}

bool MakePaletteImage(const ColourTables& palettes, size_t shown, TableImage& image) {
  if (shown >= palettes.count) return false;
  image.width = image.height = 16;
  // A bitmap of 16 rows of kWidth pixels, with the top-left 16 by 16 set to one pixel per colour.
  image.bitmap.assign(kWidth * image.height, 0);
  for (int colour = 0; colour < 256; ++colour)
    image.bitmap[colour / 16 * kWidth + colour % 16] = static_cast<uint8_t>(colour);
  std::memcpy(image.palette, palettes.Table(shown), kPaletteBytes);
  return true;
}

bool MakeColourMapImage(const ColourTables& maps, const uint8_t* palette8, TableImage& image) {
  // There is one bitmap row per map: no maps, or more maps than screen rows, makes no image.
  if (maps.count == 0 || maps.count > static_cast<size_t>(kHeight)) return false;
  image.width = static_cast<int>(kColourMapBytes);
  image.height = static_cast<int>(maps.count);
  image.bitmap.assign(static_cast<size_t>(kWidth) * maps.count, 0);
  for (size_t m = 0; m < maps.count; ++m) std::memcpy(&image.bitmap[m * kWidth], maps.Table(m), kColourMapBytes);
  std::memcpy(image.palette, palette8, kPaletteBytes);
  return true;
}

}  // namespace zeb
