// The changes zeb makes to the open WAD, as key scripts and command lines,
// for the undo and the crash tests: each on a folder with a Freedoom IWAD.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/driver.h"

namespace zeb::testing {

enum UndoKey : uint8_t { kUndoF3 = 61, kUndoF5 = 63, kUndoF7 = 65 };

// One change: the files it needs, then either keys in the browser or a
// command line.
struct WadChange {
  std::string name;
  // Files the change reads, written before the run (or none).
  std::function<void(const ScratchDir&)> files;
  std::function<void(Driver&)> keys;  // null: a command line
  std::vector<std::string> arguments;
  // The status line after ALT+U, or the -undo message's middle.
  std::string what;

  void Prepare(const ScratchDir& dir) const {
    if (files) files(dir);
  }
};

// Freedoom 2's lumps in a small IWAD, enough for every kind of change:
// demos, TEXTURE1, PNAMES, a sound, a sprite section with eight sprites and
// a flat section with two flats, MAP01; small enough to copy for many runs.
inline constexpr const char* kMap01Lumps[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                              "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
inline Bytes BuildSmallIwad(const Bytes& doom2) {
  std::vector<TestLump> lumps;
  for (const char* name : {"PLAYPAL", "DEMO1", "DEMO2", "DEMO3", "DEMO4", "TEXTURE1", "PNAMES", "DSPISTOL"})
    lumps.push_back({name, LumpNamed(doom2, name)});
  // The first of each name is MAP01's.
  lumps.push_back({"MAP01", {}});
  for (const char* name : kMap01Lumps) lumps.push_back({name, LumpNamed(doom2, name)});
  lumps.push_back({"S_START", {}});
  for (const char* name : {"TROOA1", "TROOB1", "TROOC1", "TROOD1", "POSSA1", "POSSB1", "SARGA1", "SARGB1"})
    lumps.push_back({name, LumpNamed(doom2, name)});
  lumps.push_back({"S_END", {}});
  lumps.push_back({"F_START", {}});
  for (const char* name : {"NUKAGE1", "FLOOR0_1"}) lumps.push_back({name, LumpNamed(doom2, name)});
  lumps.push_back({"F_END", {}});
  return BuildWad("IWAD", lumps);
}

inline const Bytes& SmallFreedoomIwad() {
  static const Bytes small = [] {
    ScratchDir dir;
    dir.Copy(kFreedoom2, "F.WAD");
    return BuildSmallIwad(dir.Read("F.WAD"));
  }();
  return small;
}

// A PWAD for -merge: a sprite and a flat of the IWAD's own, between
// section markers, and a sound.
inline Bytes MergePwad(const Bytes& iwad) {
  return BuildWad("PWAD", {{"S_START", {}},
                           {"TROOA1", LumpNamed(iwad, "TROOB1")},
                           {"S_END", {}},
                           {"F_START", {}},
                           {"NUKAGE1", LumpNamed(iwad, "FLOOR0_1")},
                           {"F_END", {}},
                           {"DSPISTOL", Filled(40, 9)}});
}

// The changes of the table, on a folder that holds DOOM2.WAD (and
// SPRITES.WAD for the merge) and ZEB.CFG with GIF as the picture format.
inline std::vector<WadChange> WadChanges() {
  auto writeRaw = [](size_t size) {
    return [size](const ScratchDir& dir) { dir.Write("DEMO1.RAW", Filled(size, 7)); };
  };
  return {
      {"delete", {}, [](Driver& d) { d.Keys("demo1-"); }, {}, "delete of DEMO1"},
      {"delete of marked entries", {}, [](Driver& d) { d.Keys("demo1   -"); }, {}, "delete of 3 entries"},
      {"rename", {}, [](Driver& d) { d.Keys("demo1").Alt('r').Keys("newname\r"); }, {}, "rename of DEMO1 to NEWNAME"},
      {"F5 in place", writeRaw(100), [](Driver& d) { d.Keys("demo1").Extended(kUndoF5).Key(13); }, {},
       "import into DEMO1"},
      {"F5 behind the end", writeRaw(20000), [](Driver& d) { d.Keys("demo1").Extended(kUndoF5).Key(13); }, {},
       "import into DEMO1"},
      // Two in place and two behind the end: kept bytes and appended data in one step.
      {"F5 over marked entries", [](const ScratchDir& dir) {
         for (int i = 1; i <= 4; ++i)
           dir.Write("DEMO" + std::to_string(i) + ".RAW", Filled(i % 2 ? 300 : 30000, static_cast<uint8_t>(i)));
       }, [](Driver& d) { d.Keys("demo1    ").Extended(kUndoF5); }, {}, "import into 4 entries"},
      // The sprite out as GIF and in again: new data behind the end.
      {"F7 of a sprite", {}, [](Driver& d) {
         d.Keys("trooa1").Extended(kUndoF3).Key(13).Extended(kUndoF7).Keys("\r\r\r\r\r");
       }, {}, "import into TROOA1"},
      {"F7 over marked entries", {}, [](Driver& d) {
         d.Keys("trooa1   ").Extended(kUndoF3).Extended(kUndoF7);
       }, {}, "import into 3 entries"},
      // A whole level replaced: its lumps and the directory behind the end.
      {"F7 of a level", [](const ScratchDir& dir) {
         const Bytes iwad = dir.Read("DOOM2.WAD");
         std::vector<TestLump> level = {{"MAP01", {}}};
         for (const char* name : kMap01Lumps) level.push_back({name, LumpNamed(iwad, name)});
         level[1].second[0] ^= 1;  // a thing moved a little
         dir.Write("MAP01.WAD", BuildWad("PWAD", level));
       }, [](Driver& d) { d.Keys("map01").Extended(kUndoF7).Key(13); }, {}, "import into MAP01"},
      {"merge", {}, nullptr, {"-merge", "sprites.wad"}, "merge of sprites.wad"},
  };
}

}  // namespace zeb::testing
