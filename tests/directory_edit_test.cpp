// Deleting and renaming directory entries, checked in the WAD file read back
// on its own, and the read-only WAD that cannot take either change.
#include <gtest/gtest.h>

#include "tests/browser_support.h"
#include "zeb/app/startup.h"
#include "zeb/browser/browser_commands.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/machine.h"

namespace zeb::testing {
namespace {

std::vector<std::string> Names(const std::vector<WadRecord>& records) {
  std::vector<std::string> names;
  for (const WadRecord& r : records) names.push_back(r.Name());
  return names;
}

std::vector<std::string> Without(std::vector<std::string> names, std::vector<int> numbers) {
  for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) names.erase(names.begin() + (*n - 1));
  return names;
}

int EntriesShown(const Screen& s) { return std::stoi(Text(s, 72, 6, 5)); }

TEST(DeleteTest, WithoutMarksTheEntryUnderTheCursorGoes) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> before = dir.Read("DOOM2.WAD");
  const std::vector<WadRecord> old = ReadRecords(before);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Keys("possa1-");
  driver.Run();

  const std::vector<uint8_t> after = dir.Read("DOOM2.WAD");
  const std::vector<WadRecord> now = ReadRecords(after);
  int possa1 = 0;
  while (old[possa1].Name() != "POSSA1") ++possa1;
  EXPECT_EQ(Names(now), Without(Names(old), {possa1 + 1}));
  // Offsets and sizes travel with their names; the data and the file length
  // stay, and the old directory's last record is still there behind the new.
  EXPECT_EQ(now[possa1].offset, old[possa1 + 1].offset);
  EXPECT_EQ(now[possa1].size, old[possa1 + 1].size);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(after.begin() + 12, after.begin() + Get32(after, 8), before.begin() + 12));
  EXPECT_TRUE(std::equal(after.end() - 16, after.end(), before.end() - 16));

  const Screen& s = recorder.shots.back();
  EXPECT_EQ(EntriesShown(s), static_cast<int>(old.size()) - 1);
  EXPECT_EQ(CursorNumber(s), possa1 + 1);
  EXPECT_EQ(Text(s, 7, CursorRowOn(s), 8), "POSSA2A8");
}

TEST(DeleteTest, WithMarksExactlyTheMarkedEntriesGo) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(30));
  WriteDefaultConfig(dir);
  const std::vector<WadRecord> old = ReadRecords(dir.Read("DOOM2.WAD"));
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Mark 2, 3 and 30; the cursor stands on 5 (unmarked) for the delete.
  driver.Extended(80).Keys("  ").Extended(79).Key(' ').Keys("l5-");
  driver.Run();
  const std::vector<WadRecord> now = ReadRecords(dir.Read("DOOM2.WAD"));
  EXPECT_EQ(Names(now), Without(Names(old), {2, 3, 30}));
  const Screen& s = recorder.shots.back();
  EXPECT_EQ(EntriesShown(s), 27);
  // No marks are left, and the cursor row stayed where entry 5 was.
  for (int row = 2; row <= 23; ++row) EXPECT_NE(Attr(s, 2, row), 0x1F) << row;
  EXPECT_EQ(CursorRowOn(s), 6);
  EXPECT_EQ(ListText(s, 3), ListLine(2, "L4", 4));
}

// After deletions near the end of a long directory the list still shows only
// entries, and the cursor stands on one.
TEST(DeleteTest, ListStaysInsideTheShorterDirectory) {
  struct Case {
    int entries, markFromTop;
    int expectTop, expectCursor, expectRow;
  };
  const Case cases[] = {
      // 100 entries, cursor on the last; 1-5 go: 95 left, the cursor stays on
      // the old last entry, now 95, and the list ends with it.
      {100, 5, 74, 95, 23},
      // 30 entries, cursor on the last; 1-20 go: 10 left, all on one page.
      {30, 20, 1, 10, 11},
      // 100 entries; 1-30 go: 70 left.
      {100, 30, 49, 49, 2},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("DOOM2.WAD", NumberedWad(c.entries));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys(std::string(c.markFromTop, ' ')).Extended(79).Key('-');
    driver.Run();
    const Screen& s = recorder.shots.back();
    const int left = c.entries - c.markFromTop;
    EXPECT_EQ(std::stoi(Text(s, 2, 2, 5)), c.expectTop) << c.entries << "/" << c.markFromTop;
    EXPECT_EQ(CursorNumber(s), c.expectCursor) << c.entries << "/" << c.markFromTop;
    EXPECT_EQ(CursorRowOn(s), c.expectRow) << c.entries << "/" << c.markFromTop;
    for (int row = 2; row <= 23; ++row) {
      const int number = c.expectTop + row - 2;
      if (number <= left) {
        EXPECT_EQ(std::stoi(Text(s, 2, row, 5)), number);
      } else {
        EXPECT_EQ(ListText(s, row), std::string(20, ' '));
      }
    }
    EXPECT_EQ(ReadRecords(dir.Read("DOOM2.WAD")).size(), static_cast<size_t>(left));
  }
}

TEST(DeleteTest, DeletingEveryEntryEndsTheBrowser) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(3));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Keys after the delete are never read.
  driver.Keys("   -lll");
  driver.Run();
  EXPECT_EQ(recorder.shots.size(), 4u);
  EXPECT_EQ(Get32(dir.Read("DOOM2.WAD"), 4), 0u);
}

// A WAD given with -file is opened for reading only: neither change reaches
// it, so neither is shown as done.
TEST(ReadOnlyWadTest, DeleteShowsWriteErrorAndChangesNothing) {
  ScratchDir dir;
  dir.Write("MINE.WAD", NumberedWad(30));
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> before = dir.Read("MINE.WAD");
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Delete under the cursor; then mark 2 and 3 and delete those.
  driver.Key('-').Key(' ').Extended(80).Keys("  -").Key(' ');
  driver.Run({"-file", "MINE.WAD"});
  EXPECT_EQ(dir.Read("MINE.WAD"), before);
  const auto& shots = recorder.shots;
  EXPECT_EQ(Text(shots[1], 18, 11, 44), " \263          Error writing file!           \263 ");
  // The entry is still there, unmarked, with the cursor on it.
  EXPECT_EQ(ListText(shots[2], 2), ListLine(1, "L1", 1));
  EXPECT_EQ(Attr(shots[2], 2, 3), 0x0F);
  EXPECT_EQ(EntriesShown(shots[2]), 30);
  EXPECT_EQ(Text(shots[shots.size() - 2], 18, 11, 44), " \263          Error writing file!           \263 ");
  // After the message the marks are still there and nothing went.
  const Screen& last = shots.back();
  EXPECT_EQ(Attr(last, 2, 3), 0x1F);
  EXPECT_EQ(Attr(last, 2, 4), 0x1F);
  EXPECT_EQ(ListText(last, 3), ListLine(2, "L2", 2));
  EXPECT_EQ(EntriesShown(last), 30);
}

TEST(RenameTest, DialogStoresTheNameInUpperCaseCutToEight) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad({{"LONGNAME", {1}}, {"B", {2}}, {"C", {3}}}));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('r').Keys("newname12345\r").Extended(80).Alt('r').Keys("B\r").Key(' ');
  driver.Run();
  const std::vector<WadRecord> records = ReadRecords(dir.Read("DOOM2.WAD"));
  EXPECT_EQ(records[0].rawName, std::string("NEWNAME1"));
  EXPECT_EQ(records[1].rawName, std::string("B\0\0\0\0\0\0\0", 8));
  bool warned = false;
  for (const Screen& s : recorder.shots)
    warned = warned || Text(s, 18, 11, 44) == " \263 Warning: This resource already exists! \263 ";
  EXPECT_TRUE(warned);
}

TEST(RenameTest, ReadOnlyDialogShowsWriteError) {
  ScratchDir dir;
  dir.Write("MINE.WAD", NumberedWad(3));
  WriteDefaultConfig(dir);
  const std::vector<uint8_t> before = dir.Read("MINE.WAD");
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('r').Keys("x\r").Key(' ');
  driver.Run({"-file", "MINE.WAD"});
  EXPECT_EQ(dir.Read("MINE.WAD"), before);
  EXPECT_EQ(ListText(recorder.shots.back(), 2), ListLine(1, "L1", 1));
}

// The rename behind the dialog, on an opened WAD without the program around.
class ApplyRenameTest : public ::testing::Test {
 protected:
  void Open(const std::string& name, const char* mode) {
    ResetGlobals();
    SetDefaultSettings();
    platform::Pc().Reset();
    platform::Pc().SetPresenter(&presenter_);
    presenter_.onKeyRead = [this](platform::Machine& m) { shots_.emplace_back(m.textMemory, m.textMemory + 4000); };
    ResourceDirectory.assign(10, WadDirEntry{});
    OpenWad = platform::DosFile::Open((dir_ / name).string(), mode);
    ASSERT_TRUE(OpenWad);
    QuietLoad = 1;
    ReadPNames = 0;
    ReadWadDirectory();
  }
  void TearDown() override {
    platform::Pc().SetPresenter(nullptr);
    ResetGlobals();
  }
  ScratchDir dir_;
  platform::HeadlessPresenter presenter_;
  std::vector<Screen> shots_;
};

TEST_F(ApplyRenameTest, NamePaddedWithNulsInMemoryAndFile) {
  dir_.Write("A.WAD", BuildWad({{"LONGNAME", {1}}, {"POSSA1", {2}}}));
  Open("A.WAD", "rb+");
  ListTop = 0;
  CursorRow = 2;
  ApplyRename("imp");
  EXPECT_EQ(std::string(ResourceDirectory[0].name, 9), std::string("IMP\0\0\0\0\0\0", 9));
  EXPECT_EQ(ReadRecords(dir_.Read("A.WAD"))[0].rawName, std::string("IMP\0\0\0\0\0", 8));
  EXPECT_TRUE(shots_.empty());
  // An existing name warns and is taken all the same; the comparison is
  // exact, so "possa1" would not have warned.
  CursorRow = 2;
  ApplyRename("POSSA1");
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(Text(shots_[0], 18, 11, 44), " \263 Warning: This resource already exists! \263 ");
  EXPECT_EQ(ReadRecords(dir_.Read("A.WAD"))[0].Name(), "POSSA1");
  ApplyRename("possa1xyzzy");
  EXPECT_EQ(shots_.size(), 1u);
  EXPECT_EQ(ReadRecords(dir_.Read("A.WAD"))[0].rawName, "POSSA1XY");
}

TEST_F(ApplyRenameTest, ReadOnlyWadKeepsTheOldName) {
  dir_.Write("A.WAD", BuildWad({{"LONGNAME", {1}}, {"B", {2}}}));
  const std::vector<uint8_t> before = dir_.Read("A.WAD");
  Open("A.WAD", "rb");
  ListTop = 0;
  CursorRow = 2;
  ApplyRename("x");
  EXPECT_EQ(dir_.Read("A.WAD"), before);
  EXPECT_STREQ(ResourceDirectory[0].name, "LONGNAME");
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(Text(shots_[0], 18, 11, 44), " \263          Error writing file!           \263 ");
  // The list drawn after the message shows the old name.
  EXPECT_EQ(ListText(Screen(platform::Pc().textMemory, platform::Pc().textMemory + 4000), 2),
            ListLine(1, "LONGNAME", 1));
}

}  // namespace
}  // namespace zeb::testing
