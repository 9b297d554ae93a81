// -merge and -restore on Freedoom and on small WADs built for the edge cases.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/batch_support.h"
#include "zeb/core/exit_status.h"

namespace zeb::testing {
namespace {

// Console endings the program prints, matched byte for byte including their spelling.
const std::string kMerged = "\360 PWad merging successfull. Use -restore to restore your IWad.\n";
const std::string kMergeFailed = "\360 PWad merging failed.\n";
const std::string kRestored = "\360 IWad restoring successfull.\n";
const std::string kRestoreFailed = "\360 IWad restoring failed.\n";

// An IWAD with one resource in each section and some outside them.
Bytes SmallIwad(const std::string& firstSection = "S_START") {
  // firstSection names the record at index 1, where S_START stands by default; the IWAD has 12
  // records.
  return BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)},
                           {firstSection, {}},
                           {"TROOA1", Filled(100, 2)},
                           {"TROOB1", Filled(90, 3)},
                           {"S_END", {}},
                           {"P_START", {}},
                           {"WALL1", Filled(64, 4)},
                           {"P_END", {}},
                           {"F_START", {}},
                           {"FLAT1", Filled(4096, 5)},
                           {"F_END", {}},
                           {"DSPISTOL", Filled(50, 6)}});
}

// Whole 16-byte directory records, so offset, size and name are compared at once.
std::vector<Bytes> RawRecords(const TestWad& wad) {
  std::vector<Bytes> raw;
  for (const TestRecord& record : wad.records) raw.push_back(record.raw);
  return raw;
}

TEST(BatchMergeTest, MergeThenRestoreGivesBackTheFreedoomIwad) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  const Bytes original = dir.Read("DOOM2.WAD");
  // A sprite, a flat and a patch replace IWAD entries; a sound (outside the
  // sections) and F_SKY1 (a section-like name) replace nothing.
  const Bytes pwad = BuildWad("PWAD", {{"S_START", {}},
                                       {"BBRNA0", LumpNamed(original, "BBRNB0")},
                                       {"F_START", {}},
                                       {"BLOOD1", LumpNamed(original, "NUKAGE1")},
                                       {"F_END", {}},
                                       {"S_END", {}},
                                       {"DSPISTOL", Filled(40, 9)},
                                       {"F_SKY1", Filled(4096, 8)},
                                       {"WALL00_1", Filled(300, 7)}});
  dir.Write("SPRITES.WAD", pwad);

  // The PWAD is named in lower case while the file is SPRITES.WAD.
  RunResult merge = Driver(dir).Run({"-merge", "sprites.wad"});
  EXPECT_EQ(merge.console, kBanner + "\360 Reading 3649 entries...\n\360 Reading 9 entries...\n" + kMerged);

  const Bytes merged = dir.Read("DOOM2.WAD");
  const TestWad before = ParseWad(original), after = ParseWad(merged);
  // Only the header changed in front of the appended directory.
  ASSERT_EQ(after.directoryOffset, static_cast<int32_t>(original.size()));
  // Everything from byte 12 on, old data and old directory alike, is untouched.
  EXPECT_TRUE(std::equal(original.begin() + 12, original.end(), merged.begin() + 12));
  std::vector<Bytes> expected;
  // BBRNA0, BLOOD1 and WALL00_1 lie in sections and are replaced, so their records leave the IWAD
  // directory; the PWAD's sound and F_SKY1 do not enter it.
  for (const TestRecord& record : before.records)
    if (record.name != "BBRNA0" && record.name != "BLOOD1" && record.name != "WALL00_1")
      expected.push_back(record.raw);
  // The marker record holds the old directory's offset and its count of 3649 under the name ZEB,
  // which is what -restore reads back.
  Bytes marker(16, 0);
  PutU32(marker, 0, static_cast<uint32_t>(before.directoryOffset));
  PutU32(marker, 4, 3649);
  marker[8] = 'Z', marker[9] = 'E', marker[10] = 'B';
  expected.push_back(marker);
  // 3649 records less the three replaced, plus the marker.
  EXPECT_EQ(after.count, 3647);
  EXPECT_EQ(RawRecords(after), expected);
  EXPECT_EQ(merged.size(), original.size() + 16 * 3647);

  // The PWAD keeps its data and loses its section records; the directory
  // shrank, so it stays where it was.
  const Bytes changedPwad = dir.Read("SPRITES.WAD");
  // The PWAD lost its four section records and F_SKY1 and gained an S_END and an F_END at the end:
  // 9 records become 6.
  const TestWad pwadBefore = ParseWad(pwad), pwadAfter = ParseWad(changedPwad);
  EXPECT_EQ(pwadAfter.directoryOffset, pwadBefore.directoryOffset);
  std::vector<std::string> names;
  for (const TestRecord& record : pwadAfter.records) names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BBRNA0", "BLOOD1", "DSPISTOL", "WALL00_1", "S_END", "F_END"}));
  // The four kept records are byte-identical to the PWAD's own.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pwadAfter.records[i].raw, pwadBefore.records[pwadBefore.Find(names[i])].raw);
  // The added end markers carry zero offset and size.
  EXPECT_EQ(pwadAfter.records[4].offset, 0);
  EXPECT_EQ(pwadAfter.records[5].size, 0);
  EXPECT_TRUE(std::equal(pwad.begin() + 12, pwad.begin() + pwadBefore.directoryOffset, changedPwad.begin() + 12));

  // -restore reads the marker and gives back the original IWAD, length included; it leaves the
  // PWAD as the merge left it.
  RunResult restore = Driver(dir).Run({"-restore"});
  EXPECT_EQ(restore.console, kBanner + "\360 Reading 3647 entries...\n"
                                       "\360 Found original IWAD directory. Restoring...\n" + kRestored);
  EXPECT_TRUE(dir.Read("DOOM2.WAD") == original);
  EXPECT_TRUE(dir.Read("SPRITES.WAD") == changedPwad);
}

// After a merge each case's PWAD ends with S_END then F_END. Its directory stays at its offset
// when no larger than before or already at the end of the file, and is written at the old end of
// the file when it lay in front of the data and grew, or sat at offset 0.
TEST(BatchMergeTest, PwadDirectoryKeepsItsPlaceUnlessItWouldOverwriteData) {
  struct Case {
    const char* what;
    Bytes pwad;
    int32_t records;  // after the merge
    bool moved;       // directory written at the old end of the file
  };
  // Records after the merge: 1 + 2 = 3; 3 − 2 + 2 = 3; 2 + 2 = 4; 4 − 3 + 2 = 3 with F_START,
  // F_END and S_START dropped; 0 + 2 = 2 for the empty file, whose offset 0 would put the
  // directory on the header.
  const std::vector<Case> cases = {
      {"no section records, directory at the end", BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}}), 3, false},
      {"exactly two section records", BuildWad("PWAD", {{"S_START", {}}, {"TROOA1", Filled(30, 1)}, {"S_END", {}}}),
       3, false},
      {"directory in front of the data, growing",
       BuildWadDirectoryFirst("PWAD", {{"TROOA1", Filled(30, 1)}, {"FLAT1", Filled(4096, 2)}}), 4, true},
      {"directory in front of the data, shrinking",
       BuildWadDirectoryFirst("PWAD", {{"F_START", {}}, {"FLAT1", Filled(4096, 2)}, {"F_END", {}}, {"S_START", {}}}),
       3, false},
      {"empty, directory offset 0", Bytes{'P', 'W', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", SmallIwad());
    dir.Write("PATCH.WAD", c.pwad);
    EXPECT_TRUE(EndsWith(Driver(dir).Run({"-merge", "PATCH.WAD"}).console, kMerged));
    const Bytes after = dir.Read("PATCH.WAD");
    const TestWad wad = ParseWad(after);
    EXPECT_EQ(wad.count, c.records);
    EXPECT_EQ(wad.directoryOffset, c.moved ? static_cast<int32_t>(c.pwad.size()) : ParseWad(c.pwad).directoryOffset);
    EXPECT_EQ(wad.records.back().name, "F_END");
    EXPECT_EQ(wad.records[wad.count - 2].name, "S_END");
    // No resource data was overwritten.
    for (const TestRecord& record : ParseWad(c.pwad).records) {
      int index = wad.Find(record.name);
      // Records are matched by name, and size-0 markers are skipped since they have no data.
      if (index >= 0 && record.size > 0) {
        EXPECT_EQ(LumpData(after, wad.records[index]), LumpData(c.pwad, record));
      }
    }
    if (c.moved) {
      // A moved directory is written right behind the old end, so the file grows by exactly 16
      // bytes a record.
      EXPECT_EQ(after.size(), c.pwad.size() + 16 * static_cast<size_t>(c.records));
    }
  }
}

TEST(BatchMergeTest, RestoreAfterTwoMergesGoesBackToTheFirstDirectory) {
  ScratchDir dir;
  const Bytes original = SmallIwad();
  dir.Write("DOOM2.WAD", original);
  dir.Write("ONE.WAD", BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}}));
  dir.Write("TWO.WAD", BuildWad("PWAD", {{"FLAT1", Filled(4096, 3)}}));
  EXPECT_TRUE(EndsWith(Driver(dir).Run({"-merge", "ONE.WAD"}).console, kMerged));
  const size_t firstMerge = dir.Read("DOOM2.WAD").size();
  EXPECT_TRUE(EndsWith(Driver(dir).Run({"-merge", "TWO.WAD"}).console, kMerged));
  // Each merge replaced one IWAD resource and appended one marker, so 12 − 2 + 2 records.
  const TestWad twice = ParseWad(dir.Read("DOOM2.WAD"));
  // Both markers are in the directory, the first merge's first.
  ASSERT_EQ(twice.count, 12 - 2 + 2);
  EXPECT_EQ(twice.records[10].name, "ZEB");
  EXPECT_EQ(twice.records[11].name, "ZEB");

  // -restore follows the first marker back to the original directory.
  EXPECT_TRUE(EndsWith(Driver(dir).Run({"-restore"}).console, kRestored));
  const Bytes restored = dir.Read("DOOM2.WAD");
  // The first merge's directory stays behind the old data.
  ASSERT_EQ(restored.size(), firstMerge);
  // The restored header points at the original directory again, so the original header and data
  // match byte for byte.
  EXPECT_TRUE(std::equal(original.begin(), original.end(), restored.begin()));
}

TEST(BatchMergeTest, RefusedRunsLeaveBothFilesUnchanged) {
  struct Case {
    const char* what;
    Bytes iwad;
    std::vector<std::string> arguments;
    std::string message;
    int status = kExitFailed;
  };
  // A resource whose name begins with ZEB but that is no merge marker.
  const Bytes withZebra = BuildWad("IWAD", {{"ZEBRA", Filled(40, 1)}, {"S_START", {}}, {"TROOA1", Filled(100, 2)},
                                            {"S_END", {}}, {"F_START", {}}, {"FLAT1", Filled(64, 3)}, {"F_END", {}}});
  // The merge refuses an IWAD without both sections or with S_START as its first record, and the
  // IWAD named as its own PWAD; -restore refuses an IWAD with no marker, and a ZEBRA resource does
  // not count as one.
  const std::vector<Case> cases = {
      {"no S_START", BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)}, {"F_END", {}}}), {"-merge", "PATCH.WAD"},
       "\360 Can't find start/end of Sprites/Flats.\n" + kMergeFailed},
      {"S_START first", BuildWad("IWAD", {{"S_START", {}}, {"TROOA1", Filled(100, 2)}, {"F_END", {}}}),
       {"-merge", "PATCH.WAD"}, "\360 Can't find start/end of Sprites/Flats.\n" + kMergeFailed},
      {"the IWAD as its own PWAD", SmallIwad(), {"-merge", "doom2.wad"}, "\360 Invalid input file.\n", kExitUsage},
      {"never merged", SmallIwad(), {"-restore"}, "\360 Original IWAD directory NOT found.\n" + kRestoreFailed},
      {"a ZEBRA resource", withZebra, {"-restore"}, "\360 Original IWAD directory NOT found.\n" + kRestoreFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", c.iwad);
    const Bytes pwad = BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}});
    dir.Write("PATCH.WAD", pwad);
    RunResult run = Driver(dir).Run(c.arguments);
    EXPECT_TRUE(EndsWith(run.console, c.message)) << run.console;
    EXPECT_EQ(run.status, c.status);
    // Neither file may change when a run is refused.
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == c.iwad);
    EXPECT_TRUE(dir.Read("PATCH.WAD") == pwad);
  }
}

// Whatever the merge accepted, the restore gives back byte for byte.
TEST(BatchMergeTest, RestoreGivesBackDamagedIwadsTheMergeAccepted) {
  struct Case {
    const char* what;
    Bytes iwad;
  };
  // Each case damages a small IWAD in a way the merge still accepts.
  Bytes pastTheEnd = SmallIwad();
  {
    // DSPISTOL's data lies past the end of the file.
    const TestWad wad = ParseWad(pastTheEnd);
    // Each record is 16 bytes; the offset field of DSPISTOL's record is set to 1 MiB.
    PutU32(pastTheEnd, static_cast<size_t>(wad.directoryOffset) + 16 * wad.Find("DSPISTOL"), 1u << 20);
  }
  Bytes overclaimed = SmallIwad();
  // Offset 4 of the header is the record count, raised here to 5 more than the directory holds.
  PutU32(overclaimed, 4, GetU32(overclaimed, 4) + 5);
  Bytes negativeSize = SmallIwad();
  {
    const TestWad wad = ParseWad(negativeSize);
    // The size field at record offset 4 is set to 0x80000000, negative when read as a signed
    // 32-bit number.
    PutU32(negativeSize, static_cast<size_t>(wad.directoryOffset) + 16 * wad.Find("PLAYPAL") + 4, 0x80000000u);
  }
  // A real resource named exactly ZEB stands ahead of the sections, and the restore must still
  // return the file unchanged.
  const std::vector<Case> cases = {
      {"a record past the end", pastTheEnd},
      {"a header claiming more records than the file holds", overclaimed},
      {"a record of negative size", negativeSize},
      {"resources named ZEBRA and ZEB in front",
       BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)}, {"ZEBRA", Filled(40, 2)}, {"ZEB", Filled(64, 3)},
                         {"S_START", {}}, {"TROOA1", Filled(100, 4)}, {"S_END", {}}, {"F_START", {}},
                         {"FLAT1", Filled(4096, 5)}, {"F_END", {}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", c.iwad);
    dir.Write("PATCH.WAD", BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}}));
    const RunResult merge = Driver(dir).Run({"-merge", "PATCH.WAD"});
    ASSERT_TRUE(EndsWith(merge.console, kMerged));
    EXPECT_EQ(merge.status, kExitDone);
    // The merge must have changed the file, so the final comparison shows the restore's work
    // rather than passing trivially.
    ASSERT_FALSE(dir.Read("DOOM2.WAD") == c.iwad);
    RunResult restore = Driver(dir).Run({"-restore"});
    EXPECT_TRUE(EndsWith(restore.console, kRestored)) << restore.console;
    EXPECT_EQ(restore.status, kExitDone);
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == c.iwad);
  }
}

}  // namespace
}  // namespace zeb::testing
