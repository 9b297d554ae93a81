/*
 * Reads a PNG picked as the import file for a picture or flat, then turns what was learned into
 * the notes and the proposed numbers shown before the number prompts. ReadPngInfile decides by
 * signature and decodes the pixels in the WAD palette. PngNotes and ProposePngNumbers then work
 * only from the facts it stored.
 */
#include "zeb/transfer/png_infile.h"

#include <algorithm>

#include "zeb/browser/classify.h"
#include "zeb/view/picture_format.h"
#include "zeb/image/wad_palette.h"
#include "zeb/transfer/transfer_dialogs.h"

namespace zeb {

PngInfile ReadPngInfile(const char* name) {
  PngInfile png;
  // A file without the PNG signature comes back as kNotPng, with its facts and bitmap left as
  // default-constructed.
  if (!IsPngFile(name)) return png;
  const Palette8 palette = WadPalette();
  // ReadPngImage gives 0 on success; any other result marks the file unreadable.
  const bool read = ReadPngImage(name, png.bitmap, palette.data(), GraphicKind == 1, png.facts) == 0;
  png.state = read ? PngInfile::State::kRead : PngInfile::State::kUnreadable;
  return png;
}

std::vector<std::string> PngNotes(const PngInfile& png, const char* name, bool picture) {
  std::vector<std::string> lines;
  if (png.state != PngInfile::State::kRead) return lines;
  const PngFacts& f = png.facts;
  if (picture && f.damagedGrab) lines.push_back("grAb chunk damaged (bad CRC), not used.");
  if (f.damagedTransparency) lines.push_back("tRNS chunk damaged (bad CRC), not used.");
  if (picture && f.OffsetsClamped()) {
    lines.push_back("grAb offsets out of range:");
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about a
    // literal + std::string at -O3.
    std::string stored = "(";
    stored += std::to_string(f.storedLeft) + ", " + std::to_string(f.storedTop) + ")";
    std::string taken = "taken as (";
    taken += std::to_string(f.left) + ", " + std::to_string(f.top) + ").";
    lines.push_back(stored);
    lines.push_back(taken);
  }
  // The name heads the lines only when there is something to say, so an empty result means no
  // message at all.
  if (!lines.empty()) lines.insert(lines.begin(), std::string(name) + ":");
  return lines;
}

void ProposePngNumbers(const PngInfile& png, int16_t& sizeX, int16_t& sizeY, int16_t& offsetX, int16_t& offsetY) {
  // Sizes are clamped to 1..kMaxPictureSide, so a width of 0 is proposed as 1.
  sizeX = static_cast<int16_t>(std::clamp(png.facts.width, 1, kMaxPictureSide));
  sizeY = static_cast<int16_t>(std::clamp(png.facts.height, 1, kMaxPictureSide));
  // Without offsets in the file, the offsets the caller passed in are left unchanged.
  if (png.facts.hasOffsets) {
    offsetX = png.facts.left;
    offsetY = png.facts.top;
  }
  ShowNumber(39, 12, sizeX);
  ShowNumber(61, 12, sizeY);
  ShowNumber(39, 13, offsetX);
  ShowNumber(61, 13, offsetY);
}

}  // namespace zeb
