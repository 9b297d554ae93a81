#include "zeb/browser/demo_description.h"

#include <cstdio>

#include "zeb/core/globals.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

// Demos of the games before version 1.4 begin with the skill byte; later ones
// carry 100 + the version first.
constexpr int kHighestVersion = 10;
constexpr int kVersionWithoutByte = 4;
constexpr int kMapsInAnEpisode = 9;

uint8_t NextByte() {
  uint8_t value = 0;
  if (OpenWad) OpenWad->ReadU8(value);
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the open WAD holds a level named MAPxx, as Doom II's are.
bool HasMapLevels() {
  for (int i = 0; i < EntryCount; ++i) {
    const char* name = ResourceDirectory[static_cast<size_t>(i)].name;
    if (NamePrefixEquals(name, "MAP", 3) && IsDigit(name[3]) && IsDigit(name[4]) && name[5] == '\0') return true;
  }
  return false;
}

}  // namespace

void DescribeDemo(const WadDirEntry& entry) {
  if (OpenWad) OpenWad->Seek(entry.offset);
  const uint8_t first = NextByte();
  int version = static_cast<uint8_t>(first - 100);
  int skill;
  if (version > kHighestVersion) {
    version = kVersionWithoutByte;
    skill = first + 1;
  } else {
    skill = NextByte() + 1;
  }
  const int episode = NextByte();
  const int map = NextByte();

  // 35 tics a second, 4 bytes a tic, after the 13-byte header and the end mark.
  // In 64 bits: a record may claim any size from -2^31 on.
  const int64_t tics = (int64_t{entry.size} - 14) / 4;
  const int64_t hundredths = static_cast<int64_t>(static_cast<double>(tics) * 100.0 / 35.0);
  const int64_t minutes = hundredths / 6000;
  const int64_t rest = hundredths - minutes * 6000;
  const int64_t seconds = rest / 100;
  const int64_t fraction = rest - seconds * 100;

  PutText(27, 8, 0, 7, "Demo LMP v1.");
  auto& pc = platform::Pc();
  // The console keeps the cells' colours: the numbers come out white on black.
  pc.SetCursor(39, 8);
  // A Doom II demo carries episode 1 with its map: named as Doom II names
  // its levels where the WAD's levels are MAPxx, or where no episode of
  // Doom or Heretic has that map.
  char level[16];
  if (HasMapLevels() || map > kMapsInAnEpisode)
    std::snprintf(level, sizeof level, "MAP%02d", map);
  else
    std::snprintf(level, sizeof level, "E%dM%d", episode, map);
  pc.ConsolePrintf("%d Skill %d, %s, Time: %d:%d,%dm", version, skill, level, static_cast<int>(minutes),
                   static_cast<int>(seconds), static_cast<int>(fraction));
  pc.SetCursor(1, 1);
}

}  // namespace zeb
