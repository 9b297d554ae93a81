// The setup screen: its layout with the built-in values, the keys that change
// the settings, and what ESC and RET keep.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/browser_support.h"

namespace zeb::testing {
namespace {

std::string Bar(int n) { return std::string(n, '\304'); }

const char* const kOptionLines[10] = {
    " \263 Primary graphic format: [ ] GIF  [ ] PCX  [ ] PNG  \263 ",
    " \263 Primary sound format:   [ ] WAV  [ ] VOC           \263 ",
    " \263 Primary texture format: [ ] WAD  [ ] RAW  [ ] TXT  \263 ",
    " \263 Sound output device:    [ ] SB   [ ] SP   [ ] None \263 ",
    " \263 Window & real palette:  [ ] NO   [ ] YES           \263 ",
    " \263 Put marked to ONE PWad: [ ] NO   [ ] YES           \263 ",
    " \263 Directory sort:         [ ] NAME [ ] DATE          \263 ",
    " \263 Marking color:          [ ] BLUE [ ] RED           \263 ",
    " \263 SB Base Adress:         [ ] 220h [ ] 240h          \263 ",
    " \263 Palette choice:         [ ] DOOM [ ] HERETIC       \263 ",
};

// Which bracket (0, 1, 2) of each option row holds the X; -1 for none.
std::vector<int> Marks(const Screen& s) {
  std::vector<int> marks;
  for (int row = 10; row <= 19; ++row) {
    int mark = -1;
    for (int choice = 0; choice < 3; ++choice)
      if (Text(s, 41 + 9 * choice, row, 1) == "X") mark = choice;
    marks.push_back(mark);
  }
  return marks;
}

TEST(SetupScreenTest, FreshStartShowsTheBuiltInValues) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Run();
  ASSERT_GE(recorder.shots.size(), 2u);
  const Screen& s = recorder.shots.front();
  EXPECT_EQ(Text(s, 13, 8, 56), " \332 Program Setup " + Bar(37) + "\277 ");
  EXPECT_EQ(Text(s, 13, 9, 56), " \263" + std::string(52, ' ') + "\263 ");
  EXPECT_EQ(Text(s, 13, 20, 56), " \263" + std::string(52, ' ') + "\263 ");
  EXPECT_EQ(Text(s, 13, 21, 56), " \263 ESC-Ok             ARROWS-Move            RET-Save \263 ");
  EXPECT_EQ(Text(s, 13, 22, 56), " \300" + Bar(52) + "\331 ");
  for (int row = 10; row <= 19; ++row) {
    std::string line = kOptionLines[row - 10];
    EXPECT_EQ(line.size(), 56u);
    std::string shown = Text(s, 13, row, 56);
    for (int choice = 0; choice < 3; ++choice)
      if (shown[28 + 9 * choice] == 'X') shown[28 + 9 * choice] = ' ';
    EXPECT_EQ(shown, line) << row;
  }
  // GIF, VOC, WAD, None, NO, YES, NAME, BLUE, 220h, DOOM.
  EXPECT_EQ(Marks(s), (std::vector<int>{0, 1, 0, 2, 0, 1, 0, 0, 0, 0}));
  for (int row = 8; row <= 22; ++row) EXPECT_EQ(Attr(s, 13, row), 0x5F) << row;
  EXPECT_EQ(Attr(s, 41, 10), 0x50);
  EXPECT_EQ(Attr(s, 50, 10), 0x5F);
  // The current option's label stands out in black, up to its colon.
  EXPECT_EQ(Attr(s, 16, 10), 0x50);
  EXPECT_EQ(Attr(s, 38, 10), 0x50);
  EXPECT_EQ(Attr(s, 39, 10), 0x5F);
  EXPECT_EQ(Attr(s, 16, 11), 0x5F);
  // ESC leaves for the browser without writing ZEB.CFG.
  EXPECT_EQ(Text(recorder.shots[1], 42, 10, 18), "Resource-Directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "ZEB.CFG"));
}

TEST(SetupScreenTest, ArrowsMoveTheMarksAndReturnSavesThem) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  constexpr uint8_t kLeft = 75, kRight = 77, kUp = 72, kDown = 80;
  driver.Extended(kRight);                                                  // 1: PCX
  driver.Extended(kDown).Extended(kDown);                                   // row 3
  driver.Extended(kRight).Extended(kRight).Extended(kRight);               // WAD -> RAW -> TXT, stays
  driver.Extended(kLeft);                                                   // back to RAW
  driver.Extended(kDown).Extended(kLeft).Extended(kLeft);                   // row 4: None -> SP -> SB
  driver.Extended(kDown).Extended(kUp);                                     // SB kept
  driver.Key('M');                                                          // the letter M is Right: SP
  for (int i = 0; i < 4; ++i) driver.Extended(kDown);                       // row 8
  driver.Extended(kLeft);                                                   // RED
  driver.Extended(kDown).Extended(kRight).Extended(kDown).Extended(kRight); // 240h, HERETIC
  driver.Extended(kDown);                                                   // stays on row 10
  driver.Key(13);
  driver.Run();
  const auto& shots = recorder.shots;
  // Shots are taken at the 0 of each arrow: the state after the keys before.
  EXPECT_EQ(Marks(shots[2])[0], 1);
  EXPECT_EQ(Marks(shots[8])[2], 1);
  EXPECT_EQ(Marks(shots[10])[2], 2);
  EXPECT_EQ(Marks(shots[12])[2], 2);
  EXPECT_EQ(Marks(shots[14])[2], 1);
  EXPECT_EQ(Marks(shots[18])[3], 1);
  EXPECT_EQ(Marks(shots[20])[3], 0);
  EXPECT_EQ(Marks(shots[24])[3], 0);
  EXPECT_EQ(Marks(shots[25])[3], 1);
  // RET wrote every value to ZEB.CFG.
  EXPECT_EQ(dir.Read("ZEB.CFG"), (std::vector<uint8_t>{2, 2, 2, 0, 1, 1, 2, 1, 4, 1, 1}));
}

TEST(SetupScreenTest, EscapeKeepsChangesForTheRunOnly) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // ALT+S, down to "Marking color", RED, ESC; then mark entry 1.
  driver.Alt('s');
  for (int i = 0; i < 7; ++i) driver.Extended(80);
  driver.Extended(77).Key(27).Key(' ');
  driver.Run();
  EXPECT_EQ(Attr(recorder.shots.back(), 2, 2), 0x4F);
  EXPECT_EQ(dir.Read("ZEB.CFG"), (std::vector<uint8_t>{1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0}));
  // F11 opens it as well.
  Driver again(dir);
  ScreenRecorder recorder2(again);
  again.Extended(133);
  again.Run();
  ASSERT_EQ(recorder2.shots.size(), 4u);
  EXPECT_EQ(Text(recorder2.shots[2], 13, 8, 17), " \332 Program Setup ");
}

TEST(SetupScreenTest, UnwritableConfigShowsWriteError) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  std::filesystem::create_directory(dir / "ZEB.CFG");
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('s').Key(13).Key(' ');
  driver.Run();
  const auto& shots = recorder.shots;
  EXPECT_EQ(Text(shots[shots.size() - 2], 18, 11, 44), " \263          Error writing file!           \263 ");
  EXPECT_EQ(Text(shots.back(), 42, 10, 18), "Resource-Directory");
}

}  // namespace
}  // namespace zeb::testing
