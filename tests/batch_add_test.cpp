// -as and -af on Freedoom 2: the rebuilt PWAD is read back by an independent
// lister (Python) and, where installed, extracted by deutex.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/batch_support.h"
#include "zeb/core/exit_status.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

// Index of the first record named name at or after from, or -1; a from past the end also gives -1.
int IndexOf(const Listing& listing, const std::string& name, size_t from = 0) {
  for (size_t i = from; i < listing.lumps.size(); ++i)
    if (listing.lumps[i].name == name) return static_cast<int>(i);
  return -1;
}

// The result must be a PWAD whose data lies packed behind the header in
// directory order with the directory at the end; its size-0 markers may
// point anywhere.
void ExpectPackedPwad(const Listing& result) {
  EXPECT_TRUE(result.valid);
  EXPECT_EQ(result.kind, "PWAD");
  // Each directory record is 16 bytes, so a directory that runs to the end of the file starts at
  // the length minus 16 times the count.
  EXPECT_EQ(result.directoryOffset + 16 * result.count, result.length);
  // Data starts right behind the 12-byte header: with lumps of 10 and 20 bytes they sit at 12 and
  // 22 and the directory at 42.
  int64_t position = 12;
  for (const ListedLump& lump : result.lumps) {
    // Size-0 markers take no space, so they neither advance position nor have their offset
    // checked.
    if (lump.size == 0) continue;
    EXPECT_EQ(lump.offset, position) << lump.name;
    position += lump.size;
  }
  EXPECT_EQ(position, result.directoryOffset);
}

// Whether deutex extracts the file and names each of its resources.
void ExpectDeutexExtracts(const ScratchDir& dir, const std::string& wad, const Listing& result) {
  const char* deutex = "/usr/games/deutex";
  if (!fs::exists(deutex)) {
    // GTEST_SKIP marks the test skipped but returns only from this helper, so the caller's later
    // cases still run.
    GTEST_SKIP() << "deutex is not installed";
  }
  fs::create_directories(dir / "iwad");
  // deutex is given the folder holding doom2.wad; a symlink to Freedoom 2 sits in that folder
  // under that name.
  fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
  fs::create_directories(dir / "out");
  ASSERT_EQ(RunQuietly({deutex, "-doom2", (dir / "iwad").string(), "-dir", (dir / "out").string(), "-xtract",
                        (dir / wad).string()},
                       dir.path().string()),
            0);
  std::ifstream info(dir / "out" / "wadinfo.txt");
  std::stringstream text;
  text << info.rdbuf();
  // wadinfo.txt must mention every resource with data; markers are left out since they carry none.
  for (const ListedLump& lump : result.lumps)
    if (lump.size > 0) {
      EXPECT_NE(text.str().find(lump.name), std::string::npos) << lump.name;
    }
}

TEST(BatchAddTest, AddSpritesPutsTheReplacingSpritesAfterAllOldOnes) {
  struct Case {
    const char* what;
    bool markers;  // the PWAD carries S_START and S_END of its own
  };
  for (const Case& c : {Case{"plain sprites", false}, Case{"with its own S_START and S_END", true}}) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    const Bytes iwad = dir.Read("DOOM2.WAD");
    // DEMO9 is no sprite, ZZZZA0 is a sprite name the IWAD lacks, and BBRNA0 and BBRNB0 replace
    // IWAD sprites, each with another sprite's data.
    std::vector<TestLump> lumps = {{"DEMO9", Filled(500, 1)},
                                   {"BBRNA0", LumpNamed(iwad, "BBRNB0")},
                                   {"ZZZZA0", LumpNamed(iwad, "BBRNA0")},
                                   {"BBRNB0", LumpNamed(iwad, "BOS2A1")}};
    if (c.markers) {
      // With markers the PWAD reads DEMO9, S_START, the three sprites, S_END.
      lumps.insert(lumps.begin() + 1, {"S_START", {}});
      lumps.push_back({"S_END", {}});
    }
    dir.Write("SPRITES.WAD", BuildWad("PWAD", lumps));
    const Listing before = ListWad((dir / "SPRITES.WAD").string());
    const Listing main = ListWad(kFreedoom2);

    RunResult run = Driver(dir).Run({"-as", "SPRITES.WAD"});
    const Listing result = ListWad((dir / "SPRITES.WAD").string());

    // Expected: the PWAD's resources that replace nothing, the IWAD's sprite
    // section without the replaced ones, the replacing ones, S_END.
    const int first = IndexOf(main, "S_START"), last = IndexOf(main, "S_END", first);
    // Whether the name lies in the IWAD's sprite range, from S_START up to but not including
    // S_END; the PWAD's own S_START is in it, its S_END is not.
    auto replaces = [&](const std::string& name) {
      int at = IndexOf(main, name, first);
      return at >= first && at < last;
    };
    // Without markers this gives DEMO9, ZZZZA0, the IWAD's S_START and its sprites except BBRNA0
    // and BBRNB0, then those two from the PWAD, then the IWAD's S_END. With markers the PWAD's
    // S_END goes to the front, its S_START comes just before the replacing sprites, and the IWAD's
    // S_START is dropped because the PWAD has that name.
    std::vector<ListedLump> expected;
    for (const ListedLump& lump : before.lumps)
      if (!replaces(lump.name)) expected.push_back(lump);
    for (int i = first; i < last; ++i)
      if (IndexOf(before, main.lumps[i].name) < 0) expected.push_back(main.lumps[i]);
    for (const ListedLump& lump : before.lumps)
      if (replaces(lump.name)) expected.push_back(lump);
    expected.push_back(main.lumps[last]);
    EXPECT_EQ(result.lumps, expected);
    // The closing S_END is the IWAD's record copied as is, so it keeps the IWAD's offset.
    EXPECT_EQ(result.lumps.back().offset, main.lumps[last].offset);
    ExpectPackedPwad(result);
    // Two S_END records when the PWAD brought its own.
    EXPECT_EQ(IndexOf(result, "S_END") != static_cast<int>(result.lumps.size()) - 1, c.markers);

    // The second Reading line counts the PWAD's records, 4 or 6, and the Done count is the size of
    // the expected directory.
    EXPECT_EQ(run.console, kBanner + "\360 Reading 3649 entries...\n\360 Reading " +
                               std::to_string(lumps.size()) +
                               " entries...\n"
                               "\360 Writing non-sprite resources...\n\360 Writing old sprite resources...\n"
                               "\360 Writing new sprite resources...\n\360 Done. " +
                               std::to_string(expected.size()) + " resources processed.\n");
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
    if (!c.markers) ExpectDeutexExtracts(dir, "SPRITES.WAD", result);
  }
}

TEST(BatchAddTest, AddFlatsPutsTheReplacingFlatsInTheirPlace) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  // A flat named twice, a flat the IWAD lacks, and a lump of another kind.
  dir.Write("FLATS.WAD", BuildWad("PWAD", {{"CEIL1_1", Filled(4096, 1)},
                                           {"MYLUMP", Filled(77, 2)},
                                           {"BLOOD1", Filled(4096, 3)},
                                           {"ZZFLAT", Filled(4096, 4)},
                                           {"BLOOD1", Filled(4096, 5)}}));
  const Listing before = ListWad((dir / "FLATS.WAD").string());
  const Listing main = ListWad(kFreedoom2);

  RunResult run = Driver(dir).Run({"-af", "FLATS.WAD"});
  const Listing result = ListWad((dir / "FLATS.WAD").string());

  const int first = IndexOf(main, "F_START"), last = IndexOf(main, "F_END", first);
  // The non-flat MYLUMP and ZZFLAT, which the IWAD lacks, come first in PWAD order.
  std::vector<ListedLump> expected = {before.lumps[1], before.lumps[3]};
  // The IWAD's F_START to F_END inclusive, with CEIL1_1 replaced in place and BLOOD1 replaced by
  // both PWAD copies in their PWAD order.
  for (int i = first; i <= last; ++i) {
    const std::string& name = main.lumps[i].name;
    if (name == "CEIL1_1") {
      expected.push_back(before.lumps[0]);
    } else if (name == "BLOOD1") {
      expected.push_back(before.lumps[2]);
      expected.push_back(before.lumps[4]);
    } else {
      expected.push_back(main.lumps[i]);
    }
  }
  EXPECT_EQ(result.lumps, expected);
  ExpectPackedPwad(result);
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.console, kBanner +
                             "\360 Reading 3649 entries...\n\360 Reading 5 entries...\n"
                             "\360 Writing non-flat resources...\n\360 Writing flat resources...\n"
                             "\360 Done. " + std::to_string(expected.size()) + " resources processed.\n");
  ExpectDeutexExtracts(dir, "FLATS.WAD", result);
}

TEST(BatchAddTest, MissingSectionOrUnreadablePwadStopsBeforeAnythingIsReplaced) {
  struct Case {
    const char* what;
    const char* option;
    Bytes iwad;
    Bytes pwad;
    std::string message;
    int status = kExitFailed;
  };
  const Bytes pwad = BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}});
  Bytes badOffset = pwad;
  // Offset 8 of the header is the directory offset; 1000000 points far past this small file.
  PutU32(badOffset, 8, 1000000);
  // A section whose start record is the file's first record counts as not found, as the F_START
  // first case shows.
  const std::vector<Case> cases = {
      {"no sprite section", "-as", BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)}, {"F_START", {}}, {"F_END", {}}}),
       pwad, "\360 Can't find start/end of Sprites.\n"},
      {"F_START first", "-af", BuildWad("IWAD", {{"F_START", {}}, {"FLAT1", Filled(64, 2)}, {"F_END", {}}}), pwad,
       "\360 Can't find start/end of Flats.\n"},
      {"directory past the end", "-as",
       BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)}, {"S_START", {}}, {"S_END", {}}}), badOffset,
       "\360 Error reading input file.\n"},
      {"the IWAD itself", "-af", BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)}, {"F_START", {}}, {"F_END", {}}}),
       {}, "\360 Invalid in/output file.\n", kExitUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", c.iwad);
    std::string name = "PATCH.WAD";
    // An empty pwad means naming the IWAD itself in other letter case, which is a usage error and
    // writes nothing.
    if (c.pwad.empty()) name = "Doom2.wad";
    else dir.Write(name, c.pwad);
    RunResult run = Driver(dir).Run({c.option, name});
    EXPECT_TRUE(EndsWith(run.console, c.message)) << run.console;
    EXPECT_EQ(run.status, c.status);
    // The IWAD is compared in every case; the PWAD only where one was written.
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == c.iwad);
    if (!c.pwad.empty()) {
      EXPECT_TRUE(dir.Read(name) == c.pwad);
    }
  }
}

}  // namespace
}  // namespace zeb::testing
