// The browser's own commands around files and programs: the DOS shell and
// loading another WAD.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/browser_support.h"
#include "zeb/core/globals.h"

namespace zeb::testing {
namespace {

TEST(DosShellTest, RunsComspecAndComesBackWithBuffers) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  WriteDefaultConfig(dir);
  // Point COMSPEC at a program that exits at once, so the shell command returns without waiting
  // for input.
  setenv("COMSPEC", "/bin/true", 1);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  size_t bufferAfterShell = 0;
  // Chain onto the recorder's hook rather than replacing it, so shots are still taken; each key
  // read also notes the work buffer's size.
  auto record = driver.presenter().onKeyRead;
  driver.presenter().onKeyRead = [&](platform::Machine& m) {
    record(m);
    bufferAfterShell = WorkBufferA.size();
  };
  // Down puts the cursor on entry 2 before ALT+C, which is what the later check that the screen is
  // unchanged relies on.
  driver.Extended(80).Alt('c');
  driver.Run();
  // Clear it again so later tests in the same process do not inherit the shell setting.
  unsetenv("COMSPEC");
  auto& commands = driver.presenter().commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "/bin/true");
  // The last size seen is at the final key read after the shell, so this shows the buffer is back
  // at full size.
  EXPECT_EQ(bufferAfterShell, 64000u);
  // The browser screen is back as it was, the cursor on entry 2.
  const Screen& s = recorder.shots.back();
  EXPECT_EQ(Text(s, 42, 10, 18), "Resource-Directory");
  EXPECT_EQ(CursorNumber(s), 2);
  EXPECT_EQ(Attr(s, 0, 0), 0x1F);
}

TEST(LoadWadTest, CancelledDialogPutsTheCursorOnTheFirstEntry) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Two Downs leave the cursor on entry 3; ESC in the dialog must still bring it back to entry 1.
  driver.Extended(80).Extended(80).Alt('l').Key(27);
  driver.Run();
  const Screen& s = recorder.shots.back();
  EXPECT_EQ(CursorNumber(s), 1);
  EXPECT_EQ(Text(s, 42, 10, 18), "Resource-Directory");
}

TEST(LoadWadTest, NameWithoutDotGetsWadAndBecomesTheOpenWad) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  dir.Write("MYLEVEL.WAD", BuildWad({{"MAP01", {}}, {"THINGS", std::vector<uint8_t>(10, 0)}}));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // The trailing Down runs in the new WAD, moving from MAP01 to THINGS.
  driver.Extended(80).Alt('l').Keys("mylevel\r").Extended(80);
  driver.Run();
  const auto& shots = recorder.shots;
  // The dialog proposes *.WAD in black on magenta.
  EXPECT_EQ(Text(shots[4], 27, 10, 24), " \332 Load new PWAD (IWAD) ");
  EXPECT_EQ(Text(shots[4], 27, 11, 49), " \263   Infile:*.WAD                              \263 ");
  EXPECT_EQ(Attr(shots[4], 39, 11), 0x50);
  const Screen& s = shots.back();
  EXPECT_EQ(ListText(s, 2), ListLine(1, "MAP01", 0));
  EXPECT_EQ(ListText(s, 3), ListLine(2, "THINGS", 10));
  // The new WAD has only two lumps, so the third list row is blank.
  EXPECT_EQ(ListText(s, 4), std::string(20, ' '));
  EXPECT_EQ(CursorNumber(s), 2);
  EXPECT_EQ(Text(s, 63, 6, 10), "Entries: 2");
  char size[8];
  // The header's size field is the file's byte count, right-aligned in six cells.
  std::snprintf(size, sizeof size, "%6zu", dir.Read("MYLEVEL.WAD").size());
  EXPECT_EQ(Text(s, 38, 6, 6), size);
  // Loading is quiet: nothing went to the console after the start.
  EXPECT_EQ(driver.presenter().console().find("Reading 2"), std::string::npos);
}

TEST(LoadWadTest, UnopenableNameSaysSoAndAsksAgain) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // SPACE dismisses the error box and ESC cancels the dialog that comes back.
  driver.Extended(80).Alt('l').Keys("nothere\r").Key(' ').Key(27);
  driver.Run();
  const auto& shots = recorder.shots;
  bool told = false;
  // The error box shows only between keys, so every shot is searched rather than a fixed one.
  for (const Screen& s : shots) told = told || Text(s, 18, 11, 44) == " \263          Error reading file!           \263 ";
  EXPECT_TRUE(told);
  // The dialog came back; ESC there leaves the old WAD with the cursor on top.
  EXPECT_EQ(Text(shots[shots.size() - 2], 27, 10, 24), " \332 Load new PWAD (IWAD) ");
  EXPECT_EQ(ListText(shots.back(), 2), ListLine(1, "L1", 1));
  EXPECT_EQ(CursorNumber(shots.back()), 1);
}

TEST(LoadWadTest, StarOpensTheFileSelector) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  dir.Write("OTHER.WAD", BuildWad({{"ONLY", {1, 2, 3}}}));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // RET accepts *.WAD; the selector lists "..", DOOM2.WAD, OTHER.WAD.
  driver.Alt('l').Key(13).Keys("oth").Key(13);
  driver.Run();
  const Screen& s = recorder.shots.back();
  EXPECT_EQ(ListText(s, 2), ListLine(1, "ONLY", 3));
  EXPECT_EQ(Text(s, 63, 6, 10), "Entries: 1");
}

}  // namespace
}  // namespace zeb::testing
