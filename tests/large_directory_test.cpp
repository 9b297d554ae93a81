// Directories beyond 32,767 entries: the list position, the numbers on the
// screen and the commands on the last entry.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "tests/batch_support.h"
#include "tests/browser_support.h"

namespace zeb::testing {
namespace {

constexpr int kEntries = 65536;
constexpr uint8_t kEnd = 79, kF1 = 59;

// kEntries lumps named L1 ... L65536 of one byte each.
std::vector<uint8_t> LargeWad() {
  std::vector<Lump> lumps;
  lumps.reserve(kEntries);
  for (int i = 1; i <= kEntries; ++i) lumps.push_back({"L" + std::to_string(i), {static_cast<uint8_t>(i)}});
  return BuildWad(lumps);
}

int LastCursorNumber(const Screen& s) {
  const int row = CursorRowOn(s);
  return row == 0 ? 0 : std::stoi(Text(s, 2, row, 5));
}

TEST(LargeDirectoryTest, CommandsOnTheLastOfSixtyFiveThousandEntries) {
  ScratchDir dir;
  const std::vector<uint8_t> wad = LargeWad();
  dir.Write("DOOM2.WAD", wad);
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // End, RET, F1 (and out again), then delete the entry under the cursor.
  driver.Extended(kEnd).Key(13).Extended(kF1).Key(27).Keys("-");
  driver.Run();
  ASSERT_GE(recorder.shots.size(), 6u);
  // The shot before RET: the last entry under the cursor in the last row.
  const Screen& atEnd = recorder.shots[2];
  EXPECT_EQ(CursorRowOn(atEnd), 23);
  EXPECT_EQ(LastCursorNumber(atEnd), kEntries);
  EXPECT_EQ(Text(atEnd, 7, 23, 8), "L65536  ");
  EXPECT_EQ(Text(atEnd, 2, 2, 5), "65515");
  EXPECT_EQ(Text(atEnd, 72, 6, 5), "65536");
  // The hex dump is of the last entry.
  bool dumped = false;
  for (const Screen& s : recorder.shots) dumped = dumped || (Text(s, 2, 1, 8) == "Hex dump" && Text(s, 58, 1, 6) == "L65536");
  EXPECT_TRUE(dumped);
  const std::vector<WadRecord> records = ReadRecords(dir.Read("DOOM2.WAD"));
  ASSERT_EQ(records.size(), static_cast<size_t>(kEntries - 1));
  EXPECT_EQ(records.back().Name(), "L65535");
  EXPECT_EQ(Text(recorder.shots.back(), 72, 6, 5), "65535");
  EXPECT_EQ(LastCursorNumber(recorder.shots.back()), kEntries - 1);
}

TEST(LargeDirectoryTest, RenamingTheLastEntry) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", LargeWad());
  WriteDefaultConfig(dir);
  Driver driver(dir);
  driver.Extended(kEnd).Alt('r').Keys("last\r");
  driver.Run();
  const std::vector<WadRecord> records = ReadRecords(dir.Read("DOOM2.WAD"));
  ASSERT_EQ(records.size(), static_cast<size_t>(kEntries));
  EXPECT_EQ(records.back().Name(), "LAST");
  EXPECT_EQ(records[kEntries - 2].Name(), "L65535");
}

TEST(LargeDirectoryTest, SevenDigitSizesLeaveNoDigitBehindWhenTheListScrolls) {
  std::vector<Lump> lumps;
  for (int i = 1; i <= 30; ++i) lumps.push_back({"L" + std::to_string(i), {1}});
  std::vector<uint8_t> wad = BuildWad(lumps);
  Put32(wad, Get32(wad, 8) + 4, 1234567);  // L1 claims seven digits
  ScratchDir dir;
  dir.Write("DOOM2.WAD", wad);
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  for (int i = 0; i < 22; ++i) driver.Extended(80);
  driver.Run();
  EXPECT_EQ(Text(recorder.shots.front(), 16, 2, 7), "1234567");
  // The list moved by one: row 2 shows L2 now, and the frame's padding cell
  // behind the size is blank blue again.
  const Screen& scrolled = recorder.shots.back();
  EXPECT_EQ(ListText(scrolled, 2), ListLine(2, "L2", 1));
  EXPECT_EQ(Text(scrolled, 22, 2, 1), " ");
  EXPECT_EQ(Attr(scrolled, 22, 2), 0x1F);
}

// A header claiming 2^31 - 1 records in front of 256 MB of them: the tables
// cannot be had under the limit, and the run ends as out of memory does.
TEST(LargeDirectoryTest, TablesThatCannotBeHadEndAsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer needs far more address space than the limit leaves,
  // and its operator new ends the program instead of throwing.
  GTEST_SKIP() << "needs a build without AddressSanitizer";
#endif
  struct Case {
    std::vector<std::string> arguments;
    const char* file;
  };
  const Case cases[] = {{{}, "DOOM2.WAD"}, {{"-file", "HUGE.WAD"}, "HUGE.WAD"}, {{"-c", "HUGE.WAD"}, "HUGE.WAD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    WriteDefaultConfig(dir);
    {
      std::ofstream out(dir / c.file, std::ios::binary);
      const char header[12] = {'I', 'W', 'A', 'D', '\xFF', '\xFF', '\xFF', '\x7F', 12, 0, 0, 0};
      out.write(header, sizeof header);
    }
    std::filesystem::resize_file(dir / c.file, 256u << 20);  // sparse
    ChildLimits limits;
    limits.addressSpace = 200 << 20;
    ChildRun run = RunZebProcess(dir, c.arguments, "", limits);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_TRUE(EndsWith(run.output, "\xE2\x89\xA1 Abnormal termination. Error #3!\n")) << run.output;
  }
}

}  // namespace
}  // namespace zeb::testing
