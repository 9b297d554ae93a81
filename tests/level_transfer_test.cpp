// Whole levels out and in: F4 on a map's marker against deutex's extraction
// of the same level, F7 and F8 with a level WAD (deutex's own) checked by
// playing the result in dsda-doom, lump sets that differ, levels that
// replace a level of the same name, and level WADs that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "tests/texture_support.h"

namespace zeb::testing {

// Lumps as a failing comparison shows them.
void PrintTo(const ListedLump& lump, std::ostream* out) {
  *out << lump.name << " " << lump.size << " " << lump.sha1.substr(0, 8);
}

namespace {

namespace fs = std::filesystem;

enum : uint8_t { kF4 = 62, kF7 = 65, kF8 = 66 };

const char* const kDoomLevel[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                  "SSECTORS", "NODES",   "SECTORS",  "REJECT",   "BLOCKMAP"};

// A level of made-up data: the marker, then the lumps named, each of its
// own bytes.
std::vector<TestLump> Level(const std::string& marker, const std::vector<std::string>& names, uint8_t seed) {
  std::vector<TestLump> lumps = {{marker, {}}};
  for (size_t i = 0; i < names.size(); ++i)
    lumps.push_back({names[i], Filled(20 + 7 * i + seed, static_cast<uint8_t>(seed + i))});
  return lumps;
}
std::vector<std::string> DoomNames() { return {std::begin(kDoomLevel), std::end(kDoomLevel)}; }
std::vector<std::string> HexenNames() {
  std::vector<std::string> names = DoomNames();
  names.push_back("BEHAVIOR");
  return names;
}

std::vector<TestLump> Join(std::initializer_list<std::vector<TestLump>> parts) {
  std::vector<TestLump> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The listed lumps (name, size and SHA-1) of a file, from first on.
std::vector<ListedLump> Lumps(const fs::path& file, size_t first = 0, size_t count = SIZE_MAX) {
  const Listing listing = ListWad(file.string());
  EXPECT_TRUE(listing.valid) << file;
  std::vector<ListedLump> lumps;
  for (size_t i = first; i < listing.lumps.size() && i - first < count; ++i) lumps.push_back(listing.lumps[i]);
  return lumps;
}

// The listed lumps of a level built in the test, as a WAD file would hold them.
std::vector<ListedLump> Expected(const ScratchDir& dir, const std::vector<TestLump>& level) {
  dir.Write("expected.wad", BuildWad("PWAD", level));
  return Lumps(dir / "expected.wad");
}

// deutex's extraction of every level of wad into dir/dx/levels (mapNN.wad).
void DeutexLevels(const ScratchDir& dir, const fs::path& wad) {
  fs::create_directories(dir / "iwad");
  if (!fs::exists(dir / "iwad" / "doom2.wad")) fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
  fs::remove_all(dir / "dx");
  fs::create_directories(dir / "dx");
  Shell("cd '" + dir.path().string() + "' && /usr/games/deutex -doom2 iwad -dir dx -levels -xtract '" + wad.string() +
        "' >/dev/null 2>&1");
}

// Where the first player starts on a level: its first thing of type 1.
std::pair<int, int> PlayerStart(const Bytes& things) {
  for (size_t at = 0; at + 10 <= things.size(); at += 10)
    if ((things[at + 6] | things[at + 7] << 8) == 1)
      return {static_cast<int16_t>(things[at] | things[at + 1] << 8),
              static_cast<int16_t>(things[at + 2] | things[at + 3] << 8)};
  return {0, 0};
}

// dsda-doom plays MAP01 headless for two seconds of a demo in which the
// player stands still, and its ghost file tells where the player stood:
// the level it played. {0, 0} when it did not play.
std::pair<int, int> DsdaStart(const ScratchDir& dir, const std::string& iwad, const std::string& pwad = "") {
  Bytes demo = {109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};  // v1.9, skill 3, MAP01, one player
  demo.resize(demo.size() + 4 * 70, 0);
  demo.push_back(0x80);
  dir.Write("stand.lmp", demo);
  fs::remove(dir / "ghost.gst");
  Shell("cd '" + dir.path().string() + "' && HOME='" + dir.path().string() +
        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 /usr/games/dsda-doom -iwad '" + iwad + "'" +
        (pwad.empty() ? "" : " -file '" + pwad + "'") +
        " -nodraw -nosound -nomusic -timedemo stand.lmp -export_ghost ghost >/dev/null 2>&1");
  if (!fs::exists(dir / "ghost.gst")) return {0, 0};
  // A version and a player count, then per tic x, y, z (16.16 fixed point), ...
  const Bytes ghost = dir.Read("ghost.gst");
  if (ghost.size() < 16) return {0, 0};
  return {static_cast<int32_t>(GetU32(ghost, 8)) >> 16, static_cast<int32_t>(GetU32(ghost, 12)) >> 16};
}

bool PeersInstalled() { return fs::exists("/usr/games/deutex") && fs::exists("/usr/games/dsda-doom"); }

// Keys that put the cursor on the first entry whose name begins with name
// (the search), then the command's keys, then the search emptied again.
void On(Driver& driver, const std::string& name, const std::function<void(Driver&)>& command) {
  for (char c : name) driver.Key(static_cast<uint8_t>(std::tolower(c)));
  command(driver);
  for (size_t i = 0; i < name.size(); ++i) driver.Key(8);
}

TEST(LevelTransferTest, F4OnAMarkerWritesTheLevelAsDeutexExtractsIt) {
  if (!PeersInstalled()) GTEST_SKIP() << "deutex or dsda-doom is not installed";
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const char* const maps[] = {"MAP01", "MAP07", "MAP32"};
  Driver driver(dir);
  for (const char* map : maps)
    On(driver, map, [&](Driver& d) { d.Extended(kF4).Keys(std::string(map) + ".WAD\r"); });
  driver.Run();
  DeutexLevels(dir, dir / "DOOM2.WAD");
  for (std::string map : maps) {
    SCOPED_TRACE(map);
    const std::vector<ListedLump> mine = Lumps(dir / (map + ".WAD"));
    ASSERT_EQ(mine.size(), 11u);
    for (char& c : map) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(mine, Lumps(dir / "dx" / "levels" / (map + ".wad")));
  }
  // The game plays the small WAD.
  EXPECT_EQ(DsdaStart(dir, kFreedoom2, "MAP01.WAD"), PlayerStart(LumpNamed(dir.Read("MAP01.WAD"), "THINGS")));
}

// F8 on MAP01 with deutex's MAP07 puts MAP07's level into a PWAD as MAP01,
// and F7 puts it into the open WAD in place of MAP01's; dsda-doom then
// starts MAP01 where MAP07 starts.
TEST(LevelTransferTest, F7AndF8TakeALevelWadUnderTheMarkersNameAndTheGamePlaysIt) {
  if (!PeersInstalled()) GTEST_SKIP() << "deutex or dsda-doom is not installed";
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  DeutexLevels(dir, kFreedoom2);
  fs::copy_file(dir / "dx" / "levels" / "map07.wad", dir / "SEVEN.WAD");
  const Bytes iwad = dir.Read("DOOM2.WAD");
  const std::vector<ListedLump> before = Lumps(dir / "DOOM2.WAD");
  const std::vector<ListedLump> seven = Lumps(dir / "SEVEN.WAD");
  const std::pair<int, int> map01 = PlayerStart(LumpNamed(iwad, "THINGS"));
  const std::pair<int, int> map07 = PlayerStart(LumpNamed(dir.Read("SEVEN.WAD"), "THINGS"));
  ASSERT_NE(map01, map07);
  ASSERT_EQ(DsdaStart(dir, kFreedoom2), map01);

  Driver driver(dir);
  driver.Extended(kF8).Keys("SEVEN.WAD\r").Keys("OUT.WAD\r");
  driver.Extended(kF7).Keys("SEVEN.WAD\r");
  driver.Run();

  const std::vector<ListedLump> out = Lumps(dir / "OUT.WAD");
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[0].name, "MAP01");
  EXPECT_EQ(std::vector<ListedLump>(out.begin() + 1, out.end()),
            std::vector<ListedLump>(seven.begin() + 1, seven.end()));
  EXPECT_EQ(DsdaStart(dir, kFreedoom2, "OUT.WAD"), map07);

  // The open WAD: the same lumps but for MAP01's, which are MAP07's now.
  std::vector<ListedLump> expected = before;
  std::copy(seven.begin() + 1, seven.end(), expected.begin() + 1);
  EXPECT_EQ(Lumps(dir / "DOOM2.WAD"), expected);
  EXPECT_EQ(DsdaStart(dir, (dir / "DOOM2.WAD").string()), map07);
}

// A level with another set of lumps replaces the old one whole: the open
// WAD's directory grows or shrinks by the difference, the maps behind it
// stay, and the directory in memory follows (F4 on the next map writes it).
TEST(LevelTransferTest, F7ReplacesTheWholeLevelWhateverLumpsEitherHas) {
  const std::vector<std::string> noNodes = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};
  struct Case {
    std::string name;
    std::vector<std::string> old, taken;
  } cases[] = {
      {"BEHAVIOR added", DoomNames(), HexenNames()},
      {"BEHAVIOR dropped", HexenNames(), DoomNames()},
      {"nodes not built", DoomNames(), noNodes},
      {"the same set", DoomNames(), DoomNames()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::vector<TestLump> map02 = Level("MAP02", DoomNames(), 50);
    dir.Write("DOOM2.WAD", BuildWad("IWAD", Join({{{"FIRST", Filled(30, 1)}}, Level("MAP01", c.old, 10), map02,
                                                  {{"LAST", Filled(9, 2)}}})));
    const std::vector<TestLump> taken = Level("E1M9", c.taken, 90);
    dir.Write("NEW.WAD", BuildWad("PWAD", Join({{{"README", Filled(5, 3)}}, taken})));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    On(driver, "MAP01", [](Driver& d) { d.Extended(kF7).Keys("NEW.WAD\r"); });
    On(driver, "MAP02", [](Driver& d) { d.Extended(kF4).Keys("TWO.WAD\r"); });
    driver.Run();

    std::vector<TestLump> level = taken;
    level[0].first = "MAP01";
    const std::vector<ListedLump> lumps = Lumps(dir / "DOOM2.WAD");
    ASSERT_EQ(lumps.size(), 2 + level.size() + map02.size());
    EXPECT_EQ(std::vector<ListedLump>(lumps.begin() + 1, lumps.begin() + 1 + level.size()), Expected(dir, level));
    EXPECT_EQ(lumps.back().name, "LAST");
    EXPECT_EQ(Lumps(dir / "TWO.WAD"), Expected(dir, map02));
  }
}

TEST(LevelTransferTest, ALevelOfTheSameNameInThePwadIsReplacedWhole) {
  ScratchDir dir;
  const std::vector<TestLump> map01 = Level("MAP01", DoomNames(), 10), map02 = Level("MAP02", HexenNames(), 20);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", Join({map01, map02})));
  // The PWAD holds an older MAP01 (Hexen's, with BEHAVIOR) between a lump
  // and another map, and a lump named THINGS of its own.
  dir.Write("OUT.WAD", BuildWad("PWAD", Join({{{"MYLUMP", Filled(8, 1)}}, Level("MAP01", HexenNames(), 70),
                                              Level("MAP05", DoomNames(), 80), {{"THINGS", Filled(4, 2)}}})));
  const std::vector<ListedLump> before = Lumps(dir / "OUT.WAD");
  const std::vector<TestLump> twoAsOne = Join({{{"MAP01", {}}}, std::vector<TestLump>(map02.begin() + 1, map02.end())});
  dir.Write("TWO.WAD", BuildWad("PWAD", map02));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  driver.Extended(kF4).Keys("OUT.WAD\r");                  // MAP01 over the older one
  driver.Extended(kF4).Key('\r');                          // and again: still one MAP01
  driver.Extended(kF8).Keys("TWO.WAD\r").Keys("OUT.WAD\r");  // MAP02's level as MAP01
  driver.Run();

  std::vector<ListedLump> expected(before.begin(), before.begin() + 1);  // MYLUMP
  expected.insert(expected.end(), before.begin() + 13, before.end());    // MAP05 and THINGS
  const std::vector<ListedLump> added = Expected(dir, twoAsOne);
  expected.insert(expected.end(), added.begin(), added.end());
  EXPECT_EQ(Lumps(dir / "OUT.WAD"), expected);
}

// Level WADs that hold no level to take: told, and nothing written.
TEST(LevelTransferTest, LevelWadsWithoutALevelToTakeAreRefused) {
  const std::vector<TestLump> good = Level("MAP01", DoomNames(), 30);
  std::vector<TestLump> noSectors = good, doubled = good;
  noSectors.erase(noSectors.begin() + 8);
  doubled.insert(doubled.begin() + 3, {"THINGS", Filled(10, 4)});
  Bytes damaged = BuildWad("PWAD", good);
  PutU32(damaged, GetU32(damaged, 8) + 16 * 10 + 4, 1000000);  // BLOCKMAP's size
  struct Case {
    std::string name;
    Bytes file;
    std::vector<std::string> lines;
  } cases[] = {
      {"a text", Bytes(100, 'x'), {"LEVEL.WAD is no WAD file."}},
      {"no level", BuildWad("PWAD", {{"PLAYPAL", Filled(768, 1)}}), {"LEVEL.WAD holds no level."}},
      {"lumps without a marker", BuildWad("PWAD", std::vector<TestLump>(good.begin() + 1, good.end())),
       {"LEVEL.WAD holds no level."}},
      {"other levels", BuildWad("PWAD", Join({Level("MAP03", DoomNames(), 1), Level("MAP04", DoomNames(), 2)})),
       {"LEVEL.WAD holds several levels,", "none of them MAP01."}},
      {"no SECTORS", BuildWad("PWAD", noSectors), {"LEVEL.WAD: its level", "has no SECTORS."}},
      {"THINGS twice", BuildWad("PWAD", doubled), {"LEVEL.WAD: its level", "holds THINGS twice."}},
      {"cut short", damaged, {"LEVEL.WAD: BLOCKMAP", "reaches past the end of the file."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", BuildWad("IWAD", good));
    const Bytes iwad = dir.Read("DOOM2.WAD");
    dir.Write("LEVEL.WAD", c.file);
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Extended(kF7).Keys("LEVEL.WAD\r").Key(' ');
    driver.Extended(kF8).Keys("LEVEL.WAD\r").Keys("OUT.WAD\r").Key(' ');
    driver.Run();
    EXPECT_EQ(MessagesShown(recorder.shots), std::vector<std::vector<std::string>>(2, c.lines));
    EXPECT_EQ(dir.Read("DOOM2.WAD"), iwad);
    EXPECT_FALSE(fs::exists(dir / "OUT.WAD"));
  }
}

// Of several levels the one of the marker's name is taken.
TEST(LevelTransferTest, OfSeveralLevelsTheOneOfTheMarkersNameIsTaken) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad("IWAD", Join({Level("MAP01", DoomNames(), 1), Level("MAP02", DoomNames(), 2)})));
  const std::vector<TestLump> one = Level("MAP01", HexenNames(), 3), two = Level("MAP02", DoomNames(), 4);
  dir.Write("BOTH.WAD", BuildWad("PWAD", Join({two, one})));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  driver.Extended(kF8).Keys("BOTH.WAD\r").Keys("ONE.WAD\r");
  On(driver, "MAP02", [](Driver& d) { d.Extended(kF8).Keys("BOTH.WAD\r").Keys("TWO.WAD\r"); });
  driver.Run();
  EXPECT_EQ(Lumps(dir / "ONE.WAD"), Expected(dir, one));
  EXPECT_EQ(Lumps(dir / "TWO.WAD"), Expected(dir, two));
}

// A write that fails leaves the open WAD as it was, on disk and in memory.
TEST(LevelTransferTest, F7ThatCannotWriteChangesNothing) {
  ScratchDir dir;
  const std::vector<TestLump> map01 = Level("MAP01", DoomNames(), 1);
  dir.Write("DOOM2.WAD", BuildWad("IWAD", Join({map01, Level("MAP02", DoomNames(), 2)})));
  dir.Write("NEW.WAD", BuildWad("PWAD", Level("MAP01", HexenNames(), 3)));
  const Bytes iwad = dir.Read("DOOM2.WAD");
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(kF7).Keys("NEW.WAD\r").Key(' ');
  {
    FileSizeLimit limit(static_cast<int64_t>(iwad.size()) + 100);
    driver.Run();
  }
  EXPECT_EQ(MessagesShown(recorder.shots), std::vector<std::vector<std::string>>{{"Error writing file!"}});
  EXPECT_EQ(dir.Read("DOOM2.WAD"), iwad);
  Driver again(dir);
  again.Extended(kF4).Keys("ONE.WAD\r");
  again.Run();
  EXPECT_EQ(Lumps(dir / "ONE.WAD"), Expected(dir, map01));
}

// The open WAD's directory changes its length under the PNAMES entries and
// the marks: the texture directory still finds its patches, and a batch
// over marked maps replaces each, the markers staying marked.
TEST(LevelTransferTest, EntriesBehindAReplacedLevelKeepTheirPatchesAndMarks) {
  const std::vector<TestLump> wad =
      Join({Level("MAP01", DoomNames(), 1), Level("MAP02", DoomNames(), 2),
            {{"PNAMES", PNamesLump({"PA", "PB"})},
             {"PA", SolidPicture(8, 8, 100)},
             {"PB", SolidPicture(8, 8, 120)},
             {"TEXTURE1", TextureLump({{"WALL", 16, 8, {{0, 0, 0}, {8, 0, 1}}}})}}});
  const std::vector<TestLump> one = Level("MAP01", HexenNames(), 3),
                              two = Level("MAP02", {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"}, 4);
  std::vector<Screen> frames[2];
  for (int run = 0; run < 2; ++run) {
    ScratchDir dir;
    dir.Write("DOOM2.WAD", BuildWad("IWAD", wad));
    dir.Write("MAP01.WAD", BuildWad("PWAD", one));
    dir.Write("MAP02.WAD", BuildWad("PWAD", two));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.presenter().onKeyRead = [&, record = driver.presenter().onKeyRead](platform::Machine& m) {
      record(m);
      if (m.videoMode == 0x13) frames[run].emplace_back(m.vgaMemory, m.vgaMemory + 64000);
    };
    if (run == 1) {
      driver.Key(' ');
      On(driver, "MAP02", [](Driver& d) { d.Key(' ').Extended(kF7); });
    }
    driver.Alt('t').Key(13).Key(13).Key(' ').Key(27);
    driver.Run();
    if (run == 0) continue;
    std::vector<TestLump> expected = Join({one, two, std::vector<TestLump>(wad.begin() + 22, wad.end())});
    EXPECT_EQ(Lumps(dir / "DOOM2.WAD"), Expected(dir, expected));
    // The list after the batch: both markers marked, nothing else.
    const Screen& list = recorder.shots.back();
    std::vector<std::string> markedNames;
    for (int row = 2; row <= 23; ++row)
      if (Attr(list, 7, row) == 0x1F) markedNames.push_back(Text(list, 7, row, 5));
    EXPECT_EQ(markedNames, (std::vector<std::string>{"MAP01", "MAP02"}));
  }
  ASSERT_EQ(frames[0].size(), 1u);
  ASSERT_EQ(frames[1].size(), 1u);
  EXPECT_TRUE(frames[0][0] == frames[1][0]);
}

}  // namespace
}  // namespace zeb::testing
