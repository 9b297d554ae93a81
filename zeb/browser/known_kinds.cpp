/*
 * Names the kind of a WAD entry for the status panel, using only the entry's name and size, the
 * file's length and the four header words the classification has already read. NameKnownKind tries
 * the candidates in a fixed order: colour tables by name, then the texture resources and PNAMES as
 * counted records, then the instrument bank by name or by its id bytes, then a level map through
 * FindLevelMap. The first match wins, and an empty KnownKind means no known kind. Counts are
 * limited to the bytes the file really holds, so a cut or overstated entry gives a note instead of
 * a larger count.
 */
#include "zeb/browser/known_kinds.h"

#include <algorithm>
#include <cstring>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/lumps/wad_read_ahead.h"
#include "zeb/music/instrument_bank.h"
#include "zeb/view/colour_tables.h"
#include "zeb/view/map_directory.h"

namespace zeb {

namespace {

constexpr int kPatchNameSize = 8;
constexpr int kCountSize = 4;

// The compared length includes the terminating NUL, so "PNAMES" matches only that name and not,
// for example, "PNAMES2".
bool NameIs(const WadDirEntry& entry, const char* name) {
  return NamePrefixEquals(entry.name, name, std::strlen(name) + 1);
}

// The bytes of an entry that the file holds.
int64_t SizeInFile(const WadDirEntry& entry) {
  // A negative offset or a size of zero or less counts as holding nothing.
  if (entry.offset < 0 || entry.size <= 0) return 0;
  // Example: a 1000-byte file, offset 900 and size 300 give clamp(100, 0, 300) = 100. An offset
  // past the end of the file gives 0.
  return std::clamp<int64_t>(WadLength() - entry.offset, 0, entry.size);
}

// The first four header words as the bytes they were read from.
void HeaderBytes(uint8_t bytes[8]) {
  // The words are split back low byte first, so 0x4F23 becomes 0x23, 0x4F. This restores the first
  // 8 bytes in file order for the id comparison.
  const int16_t words[4] = {PictureSizeX, PictureSizeY, PictureXOffset, PictureYOffset};
  for (int i = 0; i < 4; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(words[i]) >> 8);
  }
}

KnownKind ColourTablesKind(const WadDirEntry& entry, ColourTableKind kind, const char* name) {
  // Tables are counted from the bytes the file holds; a remainder too short for a whole table is
  // reported as stray bytes.
  const TableCount count = CountTables(kind, static_cast<size_t>(SizeInFile(entry)));
  KnownKind known{std::string(name) + " (" + std::to_string(count.whole) + ")", "",
                  static_cast<int16_t>(kind)};
  if (count.stray != 0) known.usage = std::to_string(count.stray) + " stray bytes";
  return known;
}

// A resource that starts with a count of records of recordSize bytes: the
// count, or as many as the resource has room for when it claims more.
KnownKind CountedKind(const WadDirEntry& entry, const char* name, int recordSize) {
  // The stored count is the first 32-bit little-endian value, built from the first two header
  // words and read as signed, so a negative claim clamps to 0.
  const int64_t stored = static_cast<int32_t>(static_cast<uint16_t>(PictureSizeX) |
                                              static_cast<uint32_t>(static_cast<uint16_t>(PictureSizeY)) << 16);
  // Example: size 100 with 8-byte records gives room (100 - 4) / 8 = 12. A stored 15 then shows 12
  // and "damaged".
  const int64_t room = entry.size >= kCountSize ? (int64_t{entry.size} - kCountSize) / recordSize : 0;
  const int64_t count = std::clamp<int64_t>(stored, 0, room);
  return {std::string(name) + " (" + std::to_string(count) + ")",
          entry.size < kCountSize || count != stored ? "damaged" : ""};
}

KnownKind InstrumentBankKind(const WadDirEntry& entry) {
  uint8_t header[8];
  HeaderBytes(header);
  if (entry.size < kBankIdSize || std::memcmp(header, "#OPL_II#", kBankIdSize) != 0)
    return {"Instrument bank", "no #OPL_II# header"};
  // The bank needs its id plus every instrument record to be whole.
  if (entry.size < kBankIdSize + kInstrumentCount * kInstrumentSize) return {"Instrument bank", "cut short"};
  return {"Instrument bank", ""};
}

// The marker's map: its number of lines, whole LINEDEFS records in the
// map's format.
KnownKind MapMarkerKind(const MapLocation& where) {
  const WadDirEntry* linedefs = nullptr;
  bool hexen = false;
  // Only the map's own run of lumps is scanned. A BEHAVIOR lump anywhere in the run selects
  // Hexen's longer LINEDEFS record; only the first LINEDEFS is counted.
  for (int i = where.first; i < where.end; ++i) {
    const WadDirEntry& lump = ResourceDirectory[static_cast<size_t>(i)];
    if (std::strcmp(lump.name, "BEHAVIOR") == 0) hexen = true;
    if (linedefs == nullptr && std::strcmp(lump.name, "LINEDEFS") == 0) linedefs = &lump;
  }
  if (linedefs == nullptr) return {"Map, no LINEDEFS", ""};
  const size_t record = hexen ? kHexenLinedefRecord.size : kDoomLinedefRecord.size;
  const int64_t bytes = SizeInFile(*linedefs);
  // Damaged when the file holds less than the entry claims, or when a partial record is left over.
  return {"Map, " + std::to_string(bytes / static_cast<int64_t>(record)) + " lines",
          bytes != linedefs->size || bytes % static_cast<int64_t>(record) != 0 ? "LINEDEFS damaged" : ""};
}

std::string MapLumpType(const MapLocation& where) {
  // A negative marker means no marker comes before the run of lumps.
  if (where.marker < 0) return "Level Data";
  return std::string("Map lump of ") + ResourceDirectory[static_cast<size_t>(where.marker)].name;
}

}  // namespace

KnownKind NameKnownKind(const WadDirEntry& entry, int index) {
  if (NameIs(entry, "PLAYPAL")) return ColourTablesKind(entry, ColourTableKind::kPalettes, "Palette");
  if (NameIs(entry, "COLORMAP")) return ColourTablesKind(entry, ColourTableKind::kColourMaps, "Colour map");
  // The 7-character prefix matches every TEXTURE resource; each texture is counted as a 4-byte
  // record after the count.
  if (NamePrefixEquals(entry.name, "TEXTURE", 7)) return CountedKind(entry, "Textures", 4);
  if (NameIs(entry, "PNAMES")) return CountedKind(entry, "Patch names", kPatchNameSize);
  uint8_t header[8];
  HeaderBytes(header);
  // The id test also finds a bank stored under another name.
  if (NameIs(entry, "GENMIDI") || (entry.size >= kBankIdSize && std::memcmp(header, "#OPL_II#", kBankIdSize) == 0))
    return InstrumentBankKind(entry);
  MapLocation where;
  if (FindLevelMap(index, where)) {
    // A Hexen map's BEHAVIOR is one of its lumps; any other entry is its marker.
    if (index >= where.first) return {MapLumpType(where), ""};
    return MapMarkerKind(where);
  }
  return {};
}

std::string LevelLumpType(int index) {
  MapLocation where;
  if (!FindLevelMap(index, where)) return "Level Data";
  return MapLumpType(where);
}

}  // namespace zeb
