// -c: the cleaner's estimate, its question, its progress line and the
// cleaned file, read back by an independent lister.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/batch_support.h"
#include "zeb/core/exit_status.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

// Freedoom 1 after a resource was stored again with more data at the end,
// with a new directory behind it: the old data and the old directory are
// dead space now.
Bytes WadWithReplacedResource() {
  ScratchDir source;
  source.Copy(kFreedoom1, "F.WAD");
  Bytes file = source.Read("F.WAD");
  TestWad wad = ParseWad(file);
  int demo = wad.Find("DEMO1");
  Bytes larger = LumpData(file, wad.records[demo]);
  larger.resize(larger.size() + 1000, 0x5a);
  const uint32_t dataAt = static_cast<uint32_t>(file.size());
  file.insert(file.end(), larger.begin(), larger.end());
  const uint32_t directoryAt = static_cast<uint32_t>(file.size());
  for (size_t i = 0; i < wad.records.size(); ++i) {
    Bytes record = wad.records[i].raw;
    if (static_cast<int>(i) == demo) {
      PutU32(record, 0, dataAt);
      PutU32(record, 4, static_cast<uint32_t>(larger.size()));
    }
    file.insert(file.end(), record.begin(), record.end());
  }
  PutU32(file, 8, directoryAt);
  return file;
}

int64_t ReportedSpare(const std::string& console) {
  const std::string lead = "\360 There are ";
  size_t at = console.find(lead);
  if (at == std::string::npos) return -1;
  return std::stoll(console.substr(at + lead.size()));
}

TEST(BatchCleanTest, DeadSpaceGoesExactlyAsReportedAndEveryResourceStays) {
  ScratchDir dir;
  const Bytes dirty = WadWithReplacedResource();
  dir.Write("DIRTY.WAD", dirty);
  const Listing before = ListWad((dir / "DIRTY.WAD").string());
  ASSERT_TRUE(before.valid);

  RunResult run = Driver(dir).Keys("y").Run({"-c", "dirty.wad"});
  const int64_t spare = ReportedSpare(run.console);
  // Freedoom's own padding, the old DEMO1 data and the old directory.
  int64_t sizes = 0;
  for (const ListedLump& lump : before.lumps) sizes += lump.size;
  EXPECT_EQ(spare, before.length - 12 - sizes - 16 * before.count);
  EXPECT_GT(spare, 16 * before.count);

  const Listing after = ListWad((dir / "DIRTY.WAD").string());
  EXPECT_TRUE(after.valid);
  EXPECT_EQ(after.length, before.length - spare);
  EXPECT_EQ(after.kind, "IWAD");
  EXPECT_EQ(after.lumps, before.lumps);
  // Packed in directory order, directory at the end.
  int64_t position = 12;
  for (const ListedLump& lump : after.lumps) {
    EXPECT_EQ(lump.offset, position) << lump.name;
    position += lump.size;
  }
  EXPECT_EQ(after.directoryOffset, position);
  EXPECT_TRUE(EndsWith(run.console, "(100%)\n\360 Done. Size before:" + std::to_string(before.length) +
                                        "  New size:" + std::to_string(after.length) + "\n"));
  EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));

  // Cleaned once, there is nothing left to gain.
  RunResult again = Driver(dir).Keys("y").Run({"-c", "DIRTY.WAD"});
  EXPECT_TRUE(EndsWith(again.console, "\360 There are 0 bytes unused stuff. Aborting.\n"));
  EXPECT_EQ(ListWad((dir / "DIRTY.WAD").string()).length, after.length);
}

TEST(BatchCleanTest, OnlyYesCleansAndAPackedWadIsLeftAlone) {
  const Bytes packed = BuildWad("PWAD", {{"ONE", Filled(10, 1)}, {"TWO", Filled(20, 2)}});
  Bytes dirty = packed;
  dirty.resize(dirty.size() + 9, 0xee);
  struct Case {
    const char* what;
    const Bytes& file;
    std::string keys;
    bool cleaned;
    std::string ending;
  };
  const std::string question = "\360 There are 9 bytes unused stuff. Continue? (y/n)\n";
  const std::vector<Case> cases = {
      {"packed", packed, "y", false, "\360 There are 0 bytes unused stuff. Aborting.\n"},
      {"answered n", dirty, "n", false, question},
      {"answered with ESC", dirty, "\033", false, question},
      {"answered with an extended key", dirty, std::string("\0H", 2), false, question},
      {"answered Y", dirty, "Y", true, "\360 Done. Size before:83  New size:74\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("SMALL.WAD", c.file);
    RunResult run = Driver(dir).Keys(c.keys).Run({"-c", "SMALL.WAD"});
    EXPECT_TRUE(EndsWith(run.console, c.ending)) << run.console;
    // Declined or nothing to gain is no failure.
    EXPECT_EQ(run.status, kExitDone);
    EXPECT_TRUE(dir.Read("SMALL.WAD") == (c.cleaned ? packed : c.file));
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
}

// A WAD of no resources has an empty directory to write: the header stays.
TEST(BatchCleanTest, WadWithoutResourcesIsCleanedToItsHeader) {
  const Bytes empty = BuildWad("PWAD", {});
  Bytes dirty = empty;
  dirty.resize(dirty.size() + 9, 0xee);
  ScratchDir dir;
  dir.Write("EMPTY.WAD", dirty);
  RunResult run = Driver(dir).Keys("y").Run({"-c", "EMPTY.WAD"});
  EXPECT_TRUE(EndsWith(run.console, "\360 Done. Size before:21  New size:12\n")) << run.console;
  EXPECT_EQ(dir.Read("EMPTY.WAD"), empty);
  EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
}

TEST(BatchCleanTest, ProgressLineIsRewrittenInPlaceForEachRecord) {
  ScratchDir dir;
  Bytes file = BuildWad("IWAD", {{"A", Filled(10, 1)}, {"B", Filled(20, 2)}, {"C", {}}, {"D", Filled(5, 3)}});
  // Dead bytes in front of the data.
  file.insert(file.begin() + 12, 7, 0);
  PutU32(file, 8, GetU32(file, 8) + 7);
  for (int i = 0; i < 4; ++i) PutU32(file, GetU32(file, 8) + 16 * i, GetU32(file, GetU32(file, 8) + 16 * i) + 7);
  dir.Write("FOUR.WAD", file);

  RunResult run = Driver(dir).Keys("y").Run({"-c", "FOUR.WAD"});
  EXPECT_EQ(run.console, kBanner +
                             "\360 Reading 4 entries...\n"
                             "\360 There are 7 bytes unused stuff. Continue? (y/n)\n"
                             "\360 Working on resource   1 (  0%)   2 ( 25%)   3 ( 50%)   4 (100%)\n"
                             "\360 Done. Size before:118  New size:111\n");
  // On the screen the numbers overwrite each other from column 23 on.
  EXPECT_EQ(run.Row(3).substr(0, 34), "\360 Working on resource    4 (100%) ");
  EXPECT_EQ(dir.Read("FOUR.WAD"),
            BuildWad("IWAD", {{"A", Filled(10, 1)}, {"B", Filled(20, 2)}, {"C", {}}, {"D", Filled(5, 3)}}));
}

// The program itself, with a pipe for its input: the answer is one byte read
// from it, and all the output arrives, in order, in UTF-8; the progress line
// is rewritten in place after a carriage return.
TEST(BatchCleanTest, WithoutATerminalTheAnswerIsOneByteOfInput) {
  ScratchDir dir;
  const Bytes packed = BuildWad("PWAD", {{"ONE", Filled(10, 1)}, {"TWO", Filled(20, 2)}});
  Bytes dirty = packed;
  dirty.resize(dirty.size() + 9, 0xee);
  dir.Write("SMALL.WAD", dirty);
  const std::string bar = "\xE2\x89\xA1";
  EXPECT_EQ(RunZebProcess(dir, {"-c", "SMALL.WAD"}, "yn"),
            bar + " ZEB v1.2 " + bar + " Zebrafolio for Doom, Doom II & Heretic " + bar + "\n" + bar +
                " Reading 2 entries...\n" + bar + " There are 9 bytes unused stuff. Continue? (y/n)\n" + bar +
                " Working on resource\r" + bar + " Working on resource    1 (  0%)\r" + bar +
                " Working on resource    2 (100%)\n" + bar + " Done. Size before:83  New size:74\n");
  EXPECT_TRUE(dir.Read("SMALL.WAD") == packed);
}

}  // namespace
}  // namespace zeb::testing
