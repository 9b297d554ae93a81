// The level WAD reader of F7 and F8 on arbitrary files: a level it takes
// lies wholly inside the file, starts with its marker and has the lumps no
// level can do without; anything else gets words for the user. The first
// byte picks the marker name the level is wanted under.
#include <cstdlib>
#include <cstring>
#include <span>

#include "zeb/transfer/level_wad.h"
#include "zeb/view/map_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kWanted[] = {"MAP01", "E1M1", "map01", "THINGS"};
  const char* wanted = kWanted[data[0] % 4];
  const std::span<const uint8_t> file(data + 1, size - 1);
  const zeb::LevelWadReading reading = zeb::ReadLevelWad(file, wanted);
  if (reading.status != zeb::LevelWadStatus::kLevel) {
    if (!reading.lumps.empty() || zeb::LevelWadRefusal(reading, "F.WAD", wanted).empty()) std::abort();
    return 0;
  }
  if (reading.lumps.size() < 1 + std::size(zeb::kEssentialLevelLumps)) std::abort();
  if (zeb::IsMapLumpName(reading.lumps[0].name)) std::abort();
  for (size_t i = 0; i < reading.lumps.size(); ++i) {
    const zeb::LevelWadLump& lump = reading.lumps[i];
    if (lump.offset > file.size() || lump.size > file.size() - lump.offset) std::abort();
    if (i > 0 && !zeb::IsMapLumpName(lump.name)) std::abort();
  }
  for (const char* essential : zeb::kEssentialLevelLumps) {
    int found = 0;
    for (const zeb::LevelWadLump& lump : reading.lumps) found += std::strcmp(lump.name, essential) == 0;
    if (found != 1) std::abort();
  }
  return 0;
}
