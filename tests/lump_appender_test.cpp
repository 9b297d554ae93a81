// Storing a file's bytes as a lump: into the open WAD in place or behind its
// end, and into a PWAD that is created, extended or has a record replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/machine.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/ui/line_editor.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

// Each test runs inside its own scratch directory and starts from reset globals, default settings
// and allocated work buffers, with QuietLoad set and ReadPNames cleared before any WAD is opened.
class LumpAppenderTest : public ::testing::Test {
 protected:
  LumpAppenderTest() : here_(dir_) {
    ResetGlobals();
    SetDefaultSettings();
    AllocateWorkBuffers();
    QuietLoad = 1;
    ReadPNames = 0;
  }
  // Globals are reset on the way out as well as on the way in, so a test that opened a WAD does
  // not hand its state to the next one.
  ~LumpAppenderTest() override { ResetGlobals(); }

  // Opens name for update as the browser's WAD and puts the cursor on entry.
  void OpenAsWad(const std::string& name, int entry) {
    // "rb+" opens for reading and update without truncating, which the IWAD tests need because
    // they write into this file. The ASSERT_TRUE below only returns from this helper, not from the
    // calling test.
    OpenWad = platform::DosFile::Open(name, "rb+");
    ASSERT_TRUE(OpenWad);
    ReadWadDirectory();
    // The cursor row is kept two rows below the entry number, e.g. entry 1 sits on row 3, and
    // CurrentEntry names the same entry.
    CursorRow = static_cast<int16_t>(2 + entry);
    CurrentEntry = entry;
  }

  StoreResult Put(const std::string& pwad, const std::string& name, const Bytes& data) {
    // The lump name is copied into a zero-filled 8-byte field: "B" becomes B and seven zero bytes,
    // a name of 8 or more characters is cut to 8 with no terminator.
    char lumpName[8] = {};
    std::memcpy(lumpName, name.data(), std::min<size_t>(8, name.size()));
    return PutLumpIntoPwad(pwad, lumpName, LumpSource::Memory(data.data(), data.size()));
  }

  // dir_ is declared before here_, so the scratch directory exists when here_ is built from it.
  ScratchDir dir_;
  InDirectory here_;
};

// The new file is a 12-byte header, the data and one 16-byte record: 100 bytes of data give a
// 128-byte file with the directory at offset 112.
TEST_F(LumpAppenderTest, NewPwadHoldsTheFileBehindTheHeaderAndOneRecord) {
  // 32000 bytes are one full piece of the copy buffer and an empty one.
  for (size_t size : {size_t{0}, size_t{100}, size_t{32000}, size_t{70001}}) {
    SCOPED_TRACE(size);
    const Bytes data = Filled(size, 7);
    dir_.Write("IN.RAW", data);
    auto input = platform::DosFile::Open("IN.RAW", "rb");
    // Removing the output first makes every size create the PWAD afresh instead of adding to the
    // previous one.
    fs::remove(dir_ / "NEW.WAD");
    EXPECT_EQ(PutLumpIntoPwad("NEW.WAD", "SHOTGUN\0", LumpSource::FromFile(*input, 0, input->Length())),
              StoreResult::kDone);
    const Bytes wad = dir_.Read("NEW.WAD");
    ASSERT_EQ(wad.size(), 28 + size);
    const TestWad parsed = ParseWad(wad);
    EXPECT_EQ(parsed.kind, "PWAD");
    EXPECT_EQ(parsed.directoryOffset, static_cast<int32_t>(12 + size));
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].offset, 12);
    EXPECT_EQ(parsed.records[0].size, static_cast<int32_t>(size));
    // The record's last 8 bytes are the raw name, compared with its trailing zero byte included.
    EXPECT_EQ(std::string(parsed.records[0].raw.begin() + 8, parsed.records[0].raw.end()),
              std::string("SHOTGUN\0", 8));
    EXPECT_EQ(LumpData(wad, parsed.records[0]), data);
  }
}

TEST_F(LumpAppenderTest, ExistingPwadReplacesSameNameButKeepsLevelLumpsAndOtherCase) {
  const std::vector<TestLump> lumps = {{"MAP01", {}},          {"THINGS", Filled(10, 1)}, {"PISTOL", Filled(20, 2)},
                                       {"THINGS", Filled(11, 3)}, {"DSPISTOL", Filled(30, 4)}};
  // The expected names show that an older record with the added name is dropped and the new one
  // appended last, that the duplicated THINGS level lumps are never dropped, and that "pistol"
  // does not match "PISTOL".
  struct Case {
    std::string added;
    std::vector<std::string> names;  // directory after the addition
  } cases[] = {
      {"PISTOL", {"MAP01", "THINGS", "THINGS", "DSPISTOL", "PISTOL"}},
      {"THINGS", {"MAP01", "THINGS", "PISTOL", "THINGS", "DSPISTOL", "THINGS"}},
      {"pistol", {"MAP01", "THINGS", "PISTOL", "THINGS", "DSPISTOL", "pistol"}},
      {"NEWONE", {"MAP01", "THINGS", "PISTOL", "THINGS", "DSPISTOL", "NEWONE"}},
  };
  // Every case rebuilds the same starting PWAD, so the additions do not stack.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    const Bytes before = BuildWad("PWAD", lumps);
    dir_.Write("OUT.WAD", before);
    const Bytes data = Filled(50, 9);
    ASSERT_EQ(Put("OUT.WAD", c.added, data), StoreResult::kDone);
    const Bytes after = dir_.Read("OUT.WAD");
    const TestWad parsed = ParseWad(after);
    std::vector<std::string> names;
    for (const TestRecord& r : parsed.records) names.push_back(r.name);
    EXPECT_EQ(names, c.names);
    // The data went where the directory was; the directory follows it.
    const int32_t oldDirectory = ParseWad(before).directoryOffset;
    EXPECT_EQ(parsed.records.back().offset, oldDirectory);
    EXPECT_EQ(parsed.directoryOffset, oldDirectory + 50);
    // Nothing follows the new directory: the file ends exactly after its count of 16-byte records.
    EXPECT_EQ(after.size(), static_cast<size_t>(oldDirectory + 50 + 16 * parsed.count));
    EXPECT_EQ(LumpData(after, parsed.records.back()), data);
    // Every kept record still finds its old bytes.
    const Listing listing = ListWad((dir_ / "OUT.WAD").string());
    EXPECT_TRUE(listing.valid);
    // i + 1 stops before the last record, the newly added one, which has no old bytes to match.
    for (size_t i = 0; i + 1 < parsed.records.size(); ++i) {
      const TestWad old = ParseWad(before);
      bool found = false;
      for (const TestRecord& r : old.records)
        found = found || (r.offset == parsed.records[i].offset && r.name == parsed.records[i].name &&
                          LumpData(before, r) == LumpData(after, parsed.records[i]));
      EXPECT_TRUE(found) << parsed.records[i].name;
    }
  }
}

// In this layout the old directory lies before A and B, so the test checks that their bytes
// survive the write of C.
TEST_F(LumpAppenderTest, DataBehindTheDirectoryStay) {
  // Some tools write the directory right behind the header.
  const Bytes before = BuildWadDirectoryFirst("PWAD", {{"A", Filled(40, 1)}, {"B", Filled(41, 2)}});
  dir_.Write("OUT.WAD", before);
  ASSERT_EQ(Put("OUT.WAD", "C", Filled(42, 3)), StoreResult::kDone);
  const Bytes after = dir_.Read("OUT.WAD");
  EXPECT_EQ(LumpNamed(after, "A"), Filled(40, 1));
  EXPECT_EQ(LumpNamed(after, "B"), Filled(41, 2));
  EXPECT_EQ(LumpNamed(after, "C"), Filled(42, 3));
  EXPECT_TRUE(ListWad((dir_ / "OUT.WAD").string()).valid);
}

TEST_F(LumpAppenderTest, OutputThatIsNotAWadOrIsTheOpenWadIsRefusedUntouched) {
  Bytes outside = BuildWad("PWAD", {{"A", Filled(10, 1)}});
  // Bytes 8 to 11 hold the directory offset and bytes 4 to 7 the record count; each is set to a
  // value the file cannot hold.
  PutU32(outside, 8, 4000);  // directory beyond the end
  Bytes tooMany = BuildWad("PWAD", {{"A", Filled(10, 1)}});
  PutU32(tooMany, 4, 3);
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n', '!', '!'}},
      {"empty", {}},
      {"directory outside", outside},
      {"count beyond the file", tooMany},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    dir_.Write("OUT.WAD", bytes);
    EXPECT_EQ(Put("OUT.WAD", "B", Filled(5, 2)), StoreResult::kWriteError);
    EXPECT_EQ(dir_.Read("OUT.WAD"), bytes);
  }
  const Bytes iwad = BuildWad("IWAD", {{"A", Filled(10, 1)}});
  dir_.Write("DOOM2.WAD", iwad);
  OpenAsWad("DOOM2.WAD", 0);
  // The lower-case name still has to be recognised as the open WAD, and the file keeps every byte.
  EXPECT_EQ(Put("doom2.wad", "B", Filled(5, 2)), StoreResult::kWriteError);
  EXPECT_EQ(dir_.Read("DOOM2.WAD"), iwad);
}

TEST_F(LumpAppenderTest, FailedWriteLeavesThePwadAsItWas) {
  const Bytes before = BuildWad("PWAD", {{"A", Filled(100, 1)}, {"B", Filled(100, 2)}});
  dir_.Write("OUT.WAD", before);
  {
    // The limit lasts only for this block, so the reads below run without it; 10 bytes of headroom
    // cannot take 500 bytes of data.
    FileSizeLimit limit(static_cast<int64_t>(before.size()) + 10);
    EXPECT_EQ(Put("OUT.WAD", "A", Filled(500, 3)), StoreResult::kWriteError);
    EXPECT_EQ(Put("NEW.WAD", "A", Filled(500, 3)), StoreResult::kWriteError);
  }
  EXPECT_EQ(dir_.Read("OUT.WAD"), before);
  EXPECT_FALSE(fs::exists(dir_ / "NEW.WAD"));
}

TEST_F(LumpAppenderTest, PwadThatCannotBeCreatedIsReported) {
  // A folder that does not take the file (root writes into read-only
  // folders, so a missing one stands for them).
  EXPECT_EQ(Put("NODIR/NEW.WAD", "A", Filled(5, 3)), StoreResult::kWriteError);
  EXPECT_FALSE(fs::exists(dir_ / "NODIR"));
  // Root ignores permission bits, so the read-only folder case runs only for other users.
  if (geteuid() != 0) {
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Put("NEW.WAD", "A", Filled(5, 3)), StoreResult::kWriteError);
    // Write permission is restored before the check so the scratch directory can still be cleaned
    // up.
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir_ / "NEW.WAD"));
  }
}

TEST_F(LumpAppenderTest, IwadRecordPointingAtTheHeaderOrDirectoryGetsItsDataBehindTheEnd) {
  for (bool intoDirectory : {false, true}) {
    SCOPED_TRACE(intoDirectory);
    Bytes wad = BuildWad("IWAD", {{"A", Filled(100, 1)}, {"B", Filled(100, 2)}});
    const uint32_t directory = GetU32(wad, 8);
    // The second record starts 16 bytes into the directory with its offset field first; it is
    // pointed at offset 0 (the header) or at the directory itself.
    PutU32(wad, directory + 16, intoDirectory ? directory : 0);  // B's offset
    dir_.Write("DOOM2.WAD", wad);
    dir_.Write("IN.RAW", Filled(20, 8));
    OpenAsWad("DOOM2.WAD", 1);
    std::strcpy(FirstFieldText, "IN.RAW");
    // The file named in the first field is stored into the current entry, B.
    WriteResourceToIwad();
    // Flushing makes the bytes written through OpenWad visible to the plain read below.
    OpenWad->Flush();
    const Bytes after = dir_.Read("DOOM2.WAD");
    EXPECT_EQ(ParseWad(after).kind, "IWAD");
    EXPECT_EQ(ParseWad(after).count, 2);
    EXPECT_EQ(LumpNamed(after, "A"), Filled(100, 1));
    EXPECT_EQ(LumpNamed(after, "B"), Filled(20, 8));
    EXPECT_EQ(ParseWad(after).records[1].offset, static_cast<int32_t>(wad.size()));
    // Closing the WAD before the next pass lets that pass overwrite the file from scratch.
    OpenWad.reset();
  }
}

TEST_F(LumpAppenderTest, IwadTakesSmallerDataInPlaceAndLargerDataBehindItsEnd) {
  const std::vector<TestLump> lumps = {{"A", Filled(100, 1)}, {"B", Filled(100, 2)}, {"C", Filled(100, 3)}};
  // B holds 100 bytes at offset 112 (12-byte header plus A's 100), so 0, 60 and 100 fit in place;
  // the file is 360 bytes, so 101 bytes land at 360 and the directory at 461, giving 509 bytes.
  for (size_t size : {size_t{0}, size_t{60}, size_t{100}, size_t{101}, size_t{40000}}) {
    SCOPED_TRACE(size);
    const Bytes before = BuildWad("IWAD", lumps);
    dir_.Write("DOOM2.WAD", before);
    dir_.Write("IN.RAW", Filled(size, 8));
    OpenAsWad("DOOM2.WAD", 1);
    std::strcpy(FirstFieldText, "IN.RAW");
    WriteResourceToIwad();
    OpenWad->Flush();
    const Bytes after = dir_.Read("DOOM2.WAD");
    const TestWad parsed = ParseWad(after);
    ASSERT_EQ(parsed.count, 3);
    EXPECT_EQ(parsed.records[1].size, static_cast<int32_t>(size));
    EXPECT_EQ(LumpData(after, parsed.records[1]), Filled(size, 8));
    EXPECT_EQ(LumpData(after, parsed.records[0]), Filled(100, 1));
    EXPECT_EQ(LumpData(after, parsed.records[2]), Filled(100, 3));
    // The in-memory directory and DirectoryOffset have to follow the file, or later reads would
    // use the old size and offset.
    EXPECT_EQ(ResourceDirectory[1].size, static_cast<int32_t>(size));
    EXPECT_EQ(ResourceDirectory[1].offset, parsed.records[1].offset);
    EXPECT_EQ(DirectoryOffset, parsed.directoryOffset);
    if (size <= 100) {
      // Overwritten where it was; header and length unchanged.
      EXPECT_EQ(parsed.records[1].offset, 112);
      EXPECT_EQ(after.size(), before.size());
      EXPECT_TRUE(std::equal(before.begin(), before.begin() + 12, after.begin()));
    } else {
      // Behind the old end of the file, the directory right after it.
      EXPECT_EQ(parsed.records[1].offset, static_cast<int32_t>(before.size()));
      EXPECT_EQ(parsed.directoryOffset, static_cast<int32_t>(before.size() + size));
      EXPECT_EQ(after.size(), before.size() + size + 3 * 16);
    }
    EXPECT_TRUE(ListWad((dir_ / "DOOM2.WAD").string()).valid);
    OpenWad.reset();
  }
}

// Runs the whole program: the first F5 stores the 5000-byte A.RAW into a file allowed only 1000
// more bytes, the second asks for none.raw, which does not exist, so both an error writing and an
// error reading must show on screen while the IWAD keeps its old bytes.
TEST(IwadImportTest, WriteThatFailsChangesNothingAndIsReported) {
  ScratchDir dir;
  const Bytes before = BuildWad("IWAD", {{"A", Filled(100, 1)}, {"B", Filled(100, 2)}});
  dir.Write("DOOM2.WAD", before);
  dir.Write("A.RAW", Filled(5000, 8));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Extended(63).Key(13).Key(13);         // F5: A.RAW into the IWAD
  driver.Extended(63).Keys("none.raw\r").Key(13);
  {
    // The size limit holds only while the scripted keys run.
    FileSizeLimit limit(static_cast<int64_t>(before.size()) + 1000);
    driver.Run();
  }
  EXPECT_EQ(dir.Read("DOOM2.WAD"), before);
  bool writing = false, reading = false;
  // Any recorded screen counts; the two messages need not appear on the same one.
  for (const Screen& s : recorder.shots) {
    writing = writing || Text(s, 18, 11, 44).find("Error writing file!") != std::string::npos;
    reading = reading || Text(s, 18, 11, 44).find("Error reading file!") != std::string::npos;
  }
  EXPECT_TRUE(writing);
  EXPECT_TRUE(reading);
  // The list still shows the old size.
  EXPECT_EQ(ListText(recorder.shots.back(), 2), ListLine(1, "A", 100));
}

}  // namespace
}  // namespace zeb::testing
