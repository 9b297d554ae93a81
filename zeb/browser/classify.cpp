#include "zeb/browser/classify.h"

#include <cstring>
#include <string>
#include <vector>

#include "zeb/browser/demo_description.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/ui/screen.h"
#include "zeb/platform/little_endian.h"
#include "zeb/transfer/wad_read_ahead.h"
#include "zeb/view/picture_format.h"

namespace zeb {

int16_t GraphicKind = 0;
int16_t SoundFlag = 0;
int16_t SpeakerFlag = 0;
int16_t MusicFlag = 0;
uint8_t TextScreenFlag = 0;
int16_t PictureSizeX = 0;
int16_t PictureSizeY = 0;
int16_t PictureXOffset = 0;
int16_t PictureYOffset = 0;

const char* const LevelLumpNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES",   "SECTORS",  "REJECT",   "BLOCKMAP"};

namespace {

struct SpritePrefix {
  const char* prefix;
  const char* usage;
};

// Tried in this order: BOS2 must come before BOSS.
constexpr SpritePrefix kSpritePrefixes[] = {
    {"POSS", "Zombieman"},      {"SPOS", "Shotgun Guy"},       {"CPOS", "Heavy Weapon Dude"},
    {"TROO", "Imp"},            {"SARG", "Demon"},             {"SKUL", "Lost Soul"},
    {"HEAD", "Cacodemon"},      {"BOS2", "Hell Knight"},       {"BOSS", "Baron Of Hell"},
    {"BSPI", "Arachnotron"},    {"PAIN", "Pain Elemental"},    {"SKEL", "Revenant"},
    {"FATT", "Mancubus"},       {"VILE", "Arch-Vile"},         {"FIRE", "Arch-Vile-Attack"},
    {"SPID", "Spider Mastermind"}, {"CYBR", "Cyber Demon"},    {"SSWV", "SS Guy"},
    {"PLAY", "Player"},         {"WILV", "Level Title"},       {"CWIL", "Level Title"},
    {"PUNG", "Fist"},           {"MIS", "Rocket-launcher"},    {"SHT", "Shotgun"},
    {"PLS", "Plasma Gun"},      {"BFG", "BFG 9000"},           {"PIS", "Pistol"},
    {"SAW", "Chainsaw"},        {"CHG", "Chaingun"},
};

// Above this size a BOSS picture is not one of the baron's frames.
constexpr int32_t kLargestBaronFrame = 60000;

constexpr const char* kSoundText = "Sound Resource                 ";

void WriteType(const char* text) { PutText(27, 8, 0, 7, text); }
void WriteUsage(const char* text) { PutText(55, 8, 0, 7, text); }

bool HasPrefix(const char* name, const char* prefix) {
  return NamePrefixEquals(name, prefix, std::strlen(prefix));
}

bool InPictureRange(int16_t x, int16_t y) { return x >= 1 && x <= 320 && y >= 1 && y <= 200; }

// The first four words of the data, whatever the entry's size; bytes the
// file does not have read as 0.
void ReadHeaderWords(const WadDirEntry& entry) {
  uint8_t bytes[8] = {};
  // Positioned reads: a batch classifies every marked entry, and a seek of
  // the stream would throw away what it had buffered each time.
  ReadWad(entry.offset, sizeof bytes, bytes);
  auto word = [&](int i) { return static_cast<int16_t>(platform::LoadLe16(bytes + i * 2)); };
  PictureSizeX = word(0);
  PictureSizeY = word(1);
  PictureXOffset = word(2);
  PictureYOffset = word(3);
}

bool IsLevelData(const char* name) {
  for (const char* level : LevelLumpNames)
    if (std::strcmp(name, level) == 0) return true;
  return false;
}

// Whether an entry that is no graphic by its first words alone is a
// picture larger than 320 x 200: up to kMaxPictureSide a side, and whole
// (zeb/view/picture_format.h). The column table is looked at first, so
// that only a lump that begins like a picture is read in full.
bool IsLargePicture(const WadDirEntry& entry) {
  if (PictureSizeX < 1 || PictureSizeX > kMaxPictureSide || PictureSizeY < 1 || PictureSizeY > kMaxPictureSide)
    return false;
  const int64_t tableEnd = kPictureHeaderBytes + 4 * int64_t{PictureSizeX};
  if (entry.size < tableEnd) return false;
  // Kept from entry to entry: the cursor moves over the same lumps again.
  static std::vector<uint8_t> lump;
  lump.resize(static_cast<size_t>(tableEnd));
  if (ReadWad(entry.offset, lump.size(), lump.data()) != lump.size()) return false;
  for (int64_t at = kPictureHeaderBytes; at < tableEnd; at += 4) {
    const int64_t start = platform::LoadLe32(lump.data() + at);
    if (start < tableEnd || start >= entry.size) return false;
  }
  // A directory entry may claim more than the file holds: such a lump is
  // not whole, and its claimed size is never allocated.
  if (entry.size > WadLength() - entry.offset) return false;
  lump.resize(static_cast<size_t>(entry.size));
  const size_t rest = lump.size() - static_cast<size_t>(tableEnd);
  if (ReadWad(entry.offset + tableEnd, rest, lump.data() + tableEnd) != rest) return false;
  return IsValidPicture(lump.data(), static_cast<int64_t>(lump.size()));
}

// Returns true when the entry is a picture or a flat.
bool ClassifyGraphic(const WadDirEntry& entry) {
  // 4160 bytes is a flat with a 64-byte tail, as some WADs store them.
  const int32_t size = entry.size == 4160 ? 4096 : entry.size;
  const bool pictureSize = InPictureRange(PictureSizeX, PictureSizeY);
  if (!(pictureSize && size != 0) && size != 4096 && !IsLargePicture(entry)) return false;

  if (size == 4096 && !pictureSize) {
    PictureSizeX = 64;
    PictureSizeY = 64;
  }
  WriteType("Graphic Resource [");
  if (PictureSizeX < 1000 && PictureSizeY < 1000) {
    PutNumber3(45, 8, 0, 7, PictureSizeX);
    PutText(48, 8, 0, 7, ",");
    PutNumber3(49, 8, 0, 7, PictureSizeY);
    PutText(52, 8, 0, 7, "]");
  } else {
    // Four digits do not fit the fields: the numbers as they come.
    PutText(45, 8, 0, 7, (std::to_string(PictureSizeX) + "," + std::to_string(PictureSizeY) + "]").c_str());
  }
  if (size == 4096 && PictureSizeX == 64 && PictureSizeY == 64) {
    WriteUsage("Floor/Ceiling");
    GraphicKind = 2;
    return true;
  }
  GraphicKind = 1;
  for (const SpritePrefix& sprite : kSpritePrefixes) {
    if (!HasPrefix(entry.name, sprite.prefix)) continue;
    if (std::strcmp(sprite.prefix, "BOSS") == 0 && size > kLargestBaronFrame) break;
    WriteUsage(sprite.usage);
    break;
  }
  return true;
}

// Returns true when the name marks a sound.
bool ClassifySoundByName(const WadDirEntry& entry) {
  for (const char* prefix : {"DS", "DP"}) {
    if (!HasPrefix(entry.name, prefix)) continue;
    if (PictureSizeX == 0 && PictureSizeY == int64_t{entry.size} - 4) {
      WriteType("Speaker Sound Resource         ");
      SpeakerFlag = 1;
      return true;
    }
    WriteType(kSoundText);
    SoundFlag = 1;
    return true;
  }
  return false;
}

}  // namespace

bool HeaderIsMidi() { return PictureSizeX == ('M' | 'T' << 8) && PictureSizeY == ('h' | 'd' << 8); }

void ClassifyEntry() {
  GraphicKind = 0;
  SoundFlag = 0;
  SpeakerFlag = 0;
  MusicFlag = 0;
  TextScreenFlag = 0;
  if (CurrentEntry < 0 || CurrentEntry >= EntryCount) return;
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  ReadHeaderWords(entry);

  PutText(27, 8, 0, 15, "                                                 ");
  PutText(27, 7, 0, 15, "Type:");
  PutText(55, 7, 0, 15, "Usage:");

  if (IsLevelData(entry.name)) {
    WriteType("Level Data");
    return;
  }
  if (ClassifyGraphic(entry)) return;
  if (ClassifySoundByName(entry)) return;
  if (PictureSizeX == 3 && PictureSizeY == 11025) {
    WriteType(kSoundText);
    SoundFlag = 1;
    return;
  }
  // Music made for today's WADs is a standard MIDI file; it plays too.
  if (HeaderIsMidi()) {
    WriteType("Music Resource (MIDI)          ");
    MusicFlag = 1;
    return;
  }
  if (HasPrefix(entry.name, "D_") || HasPrefix(entry.name, "MUS")) {
    WriteType("Music Resource (MUS)           ");
    MusicFlag = 1;
    return;
  }
  if (HasPrefix(entry.name, "DEMO")) {
    DescribeDemo(entry);
    return;
  }
  if (HasPrefix(entry.name, "END") || HasPrefix(entry.name, "LOADIN")) {
    WriteType("Text mode screen");
    TextScreenFlag = 1;
    return;
  }
  WriteType("Unknown                        ");
}

}  // namespace zeb
