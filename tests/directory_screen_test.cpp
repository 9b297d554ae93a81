// The browser screen cell by cell: frame, texts, colours, the list and the
// message box, on Freedoom's DOOM2.WAD.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/browser_support.h"
#include "zeb/core/globals.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"

namespace zeb::testing {
namespace {

// An expected screen assembled from (column, row, attribute, text) pieces.
struct Layout {
  std::vector<int> chars = std::vector<int>(2000, -1);
  std::vector<int> attrs = std::vector<int>(2000, -1);
  void Put(int column, int row, int attribute, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      chars[row * 80 + column + i] = static_cast<uint8_t>(text[i]);
      attrs[row * 80 + column + i] = attribute;
    }
  }
  // Compares every cell the layout describes; reports the first few faults.
  void Check(const Screen& s) const {
    int faults = 0;
    for (int cell = 0; cell < 2000 && faults < 8; ++cell) {
      if (chars[cell] < 0) continue;
      int column = cell % 80, row = cell / 80;
      if (s[cell * 2] != chars[cell] || s[cell * 2 + 1] != attrs[cell]) {
        ++faults;
        ADD_FAILURE() << "cell (" << column << ", " << row << "): got '" << s[cell * 2] << "'/" << std::hex
                      << int(s[cell * 2 + 1]) << " expected '" << static_cast<char>(chars[cell]) << "'/"
                      << attrs[cell];
      }
    }
  }
};

std::string N(int count, char c) { return std::string(count, c); }

// Everything but the list stripes and the status panel's words.
Layout BrowserFrame(int64_t fileSize, int entries) {
  Layout l;
  l.Put(0, 0, 0x1F, "\332" + N(22, '\304') + "\302" + N(55, '\304') + "\277");
  l.Put(0, 1, 0x1F, "\263 Num  Name       Size \263" + N(55, ' ') + "\263");
  for (int row = 2; row <= 23; ++row) {
    l.Put(0, row, 0x1F, "\263 ");
    l.Put(22, row, 0x1F, " \263" + N(55, ' ') + "\263");
  }
  l.Put(0, 24, 0x1F, "\300" + N(22, '\304') + "\301" + N(55, '\304') + "\331");
  l.Put(1, 1, 0x11, " ");
  l.Put(28, 2, 0x1B, "\360 ZEB - Zebrafolio for Doom, Doom 2 & Heretic \360");
  l.Put(42, 3, 0x19, "v1.2 1/95");
  l.Put(25, 5, 0x1F, "\332" + N(51, '\304') + "\277");
  l.Put(25, 6, 0x1F, "\263" + N(51, ' ') + "\263");
  // Sizes of seven digits or more start at the field's first column.
  l.Put(27, 6, 0x1B, "IWAD size: " + std::to_string(fileSize));
  l.Put(47, 6, 0x1B, "bytes");
  l.Put(63, 6, 0x1B, "Entries: " + std::to_string(entries) + " ");
  for (int row = 7; row <= 8; ++row) {
    l.Put(25, row, 0x1F, "\263 ");
    l.Put(76, row, 0x1F, " \263");
  }
  l.Put(27, 7, 0x0F, "Type:" + N(23, ' ') + "Usage:" + N(15, ' '));
  l.Put(25, 9, 0x1F, "\300" + N(51, '\304') + "\331");
  l.Put(25, 11, 0x1F, "\332" + N(51, '\304') + "\277");
  l.Put(25, 19, 0x1F, "\300" + N(51, '\304') + "\331");
  for (int row = 12; row <= 18; ++row) {
    l.Put(25, row, 0x1F, "\263");
    l.Put(77, row, 0x1F, "\263");
  }
  return l;
}

void AddBrowserTexts(Layout& l) {
  l.Put(42, 10, 0x1F, "Resource-Directory");
  l.Put(26, 12, 0x1B, " F1 - View Hex Dump     RET - Show/play resource   ");
  l.Put(26, 13, 0x1B, " F2 - Export RAW        F6  - Import RAW >PWAD     ");
  l.Put(26, 14, 0x1B, " F3 - Export GIF/WAV    F7  - Import GIF/WAV >IWAD ");
  l.Put(26, 15, 0x1B, " F4 - Export >PWAD      F8  - Import GIF/WAV >PWAD ");
  l.Put(26, 16, 0x1B, " F5 - Import RAW >IWAD  F9  - Import GIF/WAV >RAW  ");
  l.Put(26, 17, 0x1B, " -  - Delete resource(s)                           ");
  l.Put(26, 18, 0x17, " SPACE - Mark resource F10 - Unmark all ESC - Exit ");
  l.Put(62, 20, 0x17, " ALT_S-Setup");
  l.Put(62, 21, 0x17, " ALT_L-Load WAD");
  l.Put(62, 22, 0x17, " ALT_T-Textures");
  l.Put(62, 23, 0x17, " ALT_P-PNames");
  l.Put(44, 21, 0x17, " ALT_U-Undo");
  l.Put(44, 22, 0x17, " ALT_R-Rename R.");
  l.Put(44, 23, 0x17, " ALT_C-DOS Shell");
}

void AddSearchBox(Layout& l, const std::string& search) {
  l.Put(25, 20, 0x1F, "\332" + N(16, '\304') + "\277");
  l.Put(25, 21, 0x1F, "\263");
  l.Put(26, 21, 0x1B, " Search string:");
  l.Put(41, 21, 0x1F, " \263");
  l.Put(25, 22, 0x1F, "\263 ");
  l.Put(27, 22, 0x07, N(14, ' '));
  l.Put(27, 22, 0x0F, search);
  l.Put(41, 22, 0x1F, " \263");
  l.Put(25, 23, 0x1F, "\300" + N(16, '\304') + "\331");
}

TEST(DirectoryScreenTest, StartScreenOnFreedoomCellByCell) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Run();
  ASSERT_FALSE(recorder.shots.empty());
  const Screen& s = recorder.shots.front();

  std::vector<uint8_t> wad = dir.Read("DOOM2.WAD");
  std::vector<WadRecord> records = ReadRecords(wad);
  Layout l = BrowserFrame(static_cast<int64_t>(wad.size()), static_cast<int>(records.size()));
  AddBrowserTexts(l);
  AddSearchBox(l, "");
  for (int row = 2; row <= 23; ++row) {
    const WadRecord& r = records[row - 2];
    l.Put(2, row, row == 2 ? 0x7F : 0x0F, ListLine(row - 1, r.Name(), static_cast<int>(r.size)));
  }
  // MAP01 is an empty marker: the map's lines are its LINEDEFS records.
  ASSERT_EQ(records[2].Name(), "LINEDEFS");
  const std::string type = "Map, " + std::to_string(records[2].size / 14) + " lines";
  l.Put(27, 8, 0x07, type);
  l.Put(27 + static_cast<int>(type.size()), 8, 0x0F, N(49 - type.size(), ' '));
  l.Check(s);
  // The parked cursor hides in the blue-on-blue cell.
  EXPECT_EQ(recorder.cursors.front(), std::make_pair(1, 1));
}

TEST(DirectoryScreenTest, MarksAndSearchShowInTheListColours) {
  for (uint8_t marking : {1, 4}) {
    ScratchDir dir;
    dir.Write("DOOM2.WAD", NumberedWad(5));
    WriteDefaultConfig(dir, marking);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    // Mark entry 1 (the cursor moves to 2), then back up onto it, then away.
    driver.Key(' ').Extended(72).Extended(80).Keys("l4");
    driver.Run();
    const auto& shots = recorder.shots;
    ASSERT_GE(shots.size(), 7u);
    // After SPACE: entry 1 in the marking colour, the cursor on entry 2.
    EXPECT_EQ(Attr(shots[1], 2, 2), marking * 16 + 15);
    EXPECT_EQ(Attr(shots[1], 21, 2), marking * 16 + 15);
    EXPECT_EQ(Attr(shots[1], 2, 3), 0x7F);
    // The cursor on a marked entry is white on grey all the same.
    EXPECT_EQ(Attr(shots[3], 2, 2), 0x7F);
    EXPECT_EQ(Attr(shots[5], 2, 2), marking * 16 + 15);
    // Rows below the five entries are black stripes.
    for (int row = 7; row <= 23; ++row) {
      EXPECT_EQ(ListText(shots[5], row), N(20, ' '));
      EXPECT_EQ(Attr(shots[5], 2, row), 0x0F);
      EXPECT_EQ(Attr(shots[5], 21, row), 0x0F);
    }
    // The typed search shows white on black in the search box.
    const Screen& last = shots.back();
    EXPECT_EQ(Text(last, 27, 22, 14), "l4" + N(12, ' '));
    // Typing clears 11 cells of the field in white on black.
    EXPECT_EQ(Attr(last, 27, 22), 0x0F);
    EXPECT_EQ(Attr(last, 37, 22), 0x0F);
    EXPECT_EQ(Attr(last, 38, 22), 0x07);
    EXPECT_EQ(CursorNumber(last), 4);
  }
}

TEST(DirectoryScreenTest, LongNamesAndLargeSizesKeepTheirColumns) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad({{"ABCDEFGH", std::vector<uint8_t>(123456, 1)}, {"X", std::vector<uint8_t>(7, 1)}}));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Run();
  const Screen& s = recorder.shots.front();
  EXPECT_EQ(ListText(s, 2), "1    ABCDEFGH 123456");
  EXPECT_EQ(ListText(s, 3), ListLine(2, "X", 7));
  EXPECT_EQ(Text(s, 15, 2, 1), " ");
}

TEST(DirectoryScreenTest, MessageBoxCoversTheMiddleUntilAKeyRedraws) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // RET on a lump of unknown kind: nothing to show, message 1. The arrow's
  // scan code reaches the browser as the next key.
  driver.Key(13).Extended(80);
  driver.Run();
  ASSERT_GE(recorder.shots.size(), 4u);
  const Screen& box = recorder.shots[1];
  Layout l;
  l.Put(18, 10, 0x4F, " \332" + N(40, '\304') + "\277 ");
  l.Put(18, 11, 0x4F, " \263     Can't show/play this resource!     \263 ");
  l.Put(18, 12, 0x4F, " \263");
  l.Put(20, 12, 0x40, "             Hit any key...              ");
  l.Put(60, 12, 0x4F, "\263 ");
  l.Put(18, 13, 0x4F, " \300" + N(40, '\304') + "\331 ");
  l.Check(box);
  // The box is gone after the key, and the 80 of the arrow moved the cursor.
  const Screen& after = recorder.shots[3];
  EXPECT_EQ(Text(after, 42, 10, 18), "Resource-Directory");
  EXPECT_EQ(CursorRowOn(after), 3);
}

// The editors' titles and help lines, drawn for each combination of flags.
TEST(DirectoryScreenTest, ModeFlagsChooseTitleAndHelpLines) {
  struct Case {
    uint8_t pnamesList, patchEdit, textureView, pnamesEdit, pnamesSelect;
    int column;
    std::string title;
    int helpRow;
    std::string help;
    bool searchBox;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, 36, "Viewing/Editing PNames resource", 13, " F2  - Add pname(s)      '-' - Delete pname(s)",
       true},
      {0, 0, 0, 1, 1, 33, "Resource-Directory, Select new PNames", 14, " SPACE - Mark resource   F10 - Unmark all",
       true},
      {0, 1, 1, 0, 0, 34, "Editing new texture patch [128,64 ]", 16,
       " SPACE - Add resource to texture                  ", false},
      {1, 0, 1, 0, 0, 43, "PNames-Directory", 15, " ESC   - Abort              F2  - Edit Patch", true},
  };
  for (const Case& c : cases) {
    auto& pc = platform::Pc();
    pc.Reset();
    std::memset(pc.textMemory, 0, sizeof pc.textMemory);
    PNamesListMode = c.pnamesList;
    PatchEditMode = c.patchEdit;
    TextureViewMode = c.textureView;
    PNamesEditMode = c.pnamesEdit;
    PNamesSelectMode = c.pnamesSelect;
    NewTextureWidth = 128;
    NewTextureHeight = 64;
    DrawDirectoryScreen();
    Screen s(pc.textMemory, pc.textMemory + 4000);
    EXPECT_EQ(Text(s, c.column, 10, static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(Attr(s, c.column, 10), 0x1F);
    EXPECT_EQ(Text(s, 26, c.helpRow, static_cast<int>(c.help.size())), c.help);
    EXPECT_EQ(Attr(s, 26, c.helpRow), 0x1B);
    // The plain browser's help is not drawn in any editor.
    EXPECT_NE(Text(s, 26, 18, 51), " SPACE - Mark resource F10 - Unmark all ESC - Exit ");
    EXPECT_EQ(Text(s, 26, 21, 15) == " Search string:", c.searchBox) << c.title;
  }
  PNamesListMode = PatchEditMode = TextureViewMode = PNamesEditMode = PNamesSelectMode = 0;
  NewTextureWidth = NewTextureHeight = 0;
}

}  // namespace
}  // namespace zeb::testing
