#include <unistd.h>

#include <cstring>

#include "tests/selector_fixture.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;
using platform::Pc;

constexpr uint8_t kDown = 80, kUp = 72, kPageDown = 81, kPageUp = 73, kHome = 71, kEnd = 79;

class FileSelectorTest : public SelectorTest {
 protected:
  // Three WADs with different times, a subdirectory and a file the mask
  // leaves out.
  void WadFolder() {
    File("A.WAD", 2021, 6, 1);
    File("B.WAD", 2023, 3, 9);
    File("C.WAD", 2019, 12, 24);
    File("README.TXT");
    fs::create_directory(dir_ / "GAMES");
  }
  std::vector<std::string> Rows(const Seen& at, int count) const {
    std::vector<std::string> rows;
    for (int r = 2; r < 2 + count; ++r) rows.push_back(at.Row(r));
    return rows;
  }
};

TEST_F(FileSelectorTest, ListsParentSubdirectoriesAndMatchingFilesByName) {
  WadFolder();
  Watch();
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  EXPECT_STREQ(SelectedFileName, "");
  ASSERT_EQ(seen_.size(), 1u);
  const Seen& list = seen_[0];
  EXPECT_EQ(Rows(list, 6), (std::vector<std::string>{Listed(1, "..", true), Listed(2, "A.WAD"), Listed(3, "B.WAD"),
                                                      Listed(4, "C.WAD"), Listed(5, "GAMES", true),
                                                      std::string(20, ' ')}));
  for (int r = 7; r <= 23; ++r) EXPECT_EQ(list.Row(r), std::string(20, ' ')) << r;
  // The cursor line is white on grey, the others white on black.
  for (int c = 2; c < 22; ++c) {
    EXPECT_EQ(ScreenAttr(list.screen.data(), c, 2), 0x7F);
    EXPECT_EQ(ScreenAttr(list.screen.data(), c, 3), 0x0F);
    EXPECT_EQ(ScreenAttr(list.screen.data(), c, 23), 0x0F);
  }
  // The "Size" heading is hidden blue on blue.
  EXPECT_EQ(ScreenRow(list.screen.data(), 1).substr(18, 5), "     ");
  EXPECT_EQ(ScreenAttr(list.screen.data(), 18, 1), 0x11);
  EXPECT_EQ(ScreenAttr(list.screen.data(), 22, 1), 0x11);
}

TEST_F(FileSelectorTest, DateSortPutsDirectoriesFirstAndFilesOldestToNewest) {
  WadFolder();
  File("LATE.WAD", 2070, 1, 1);  // past what date * 100000 + time holds in 32 bits
  File("SOON.WAD", 2063, 12, 31, 23, 59);
  File("EARLY.WAD", 1975, 5, 5);  // before DOS time stamps begin
  fs::create_directory(dir_ / "ZOO");
  Settings[kDirectorySort] = 2;
  Watch();
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.wad"), 0);
  ASSERT_EQ(seen_.size(), 1u);
  std::vector<std::string> names;
  for (int r = 2; r < 11; ++r) names.push_back(seen_[0].Row(r).substr(5, 12));
  EXPECT_EQ(names, (std::vector<std::string>{"..          ", "GAMES       ", "ZOO         ", "EARLY.WAD   ",
                                             "C.WAD       ", "A.WAD       ", "B.WAD       ", "SOON.WAD    ",
                                             "LATE.WAD    "}));
}

TEST_F(FileSelectorTest, ReturnOnParentListsItWithTheSameMask) {
  WadFolder();
  File("GAMES/HERE.WAD");
  File("GAMES/HERE.TXT");
  fs::current_path(dir_ / "GAMES");
  Watch();
  Keys("\r\x1b");  // RET on "..", then ESC in the parent
  std::strcpy(FirstFieldText, "*.WAD");
  EXPECT_EQ(SelectFile(FirstFieldText), 0);
  EXPECT_STREQ(SelectedFileName, "");
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(Rows(seen_[0], 3), (std::vector<std::string>{Listed(1, "..", true), Listed(2, "HERE.WAD"),
                                                           std::string(20, ' ')}));
  EXPECT_EQ(Rows(seen_[1], 5), (std::vector<std::string>{Listed(1, "..", true), Listed(2, "A.WAD"),
                                                           Listed(3, "B.WAD"), Listed(4, "C.WAD"),
                                                           Listed(5, "GAMES", true)}));
  // The selector stays in the folder it was left in.
  EXPECT_EQ(fs::current_path(), fs::canonical(dir_.path()));
}

// The browser's search text, on screen when the selector opens, goes from
// the field with the text itself.
TEST_F(FileSelectorTest, TheEmptiedSearchLeavesTheFieldBlank) {
  WadFolder();
  std::strcpy(SearchString, "pos");
  SearchLength = 3;
  ShowSearchString();
  Watch();
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(ScreenRow(seen_[0].screen.data(), 22).substr(27, 8), std::string(8, ' '));
}

TEST_F(FileSelectorTest, FileInASubdirectoryIsChosenAndTheBrowserPositionPutBack) {
  WadFolder();
  File("GAMES/DEEP.WAD");
  ListTop = 37;
  CursorRow = 9;
  std::strcpy(SearchString, "pos");
  SearchLength = 3;
  Watch();
  Keys("\r");       // the editor takes the mask as proposed
  Extended(kEnd);  // GAMES, the last record by name
  Keys("\r");
  Extended(kDown);
  Keys("\r");
  std::strcpy(FirstFieldText, "*.WAD");
  EXPECT_EQ(EditFirstField(30, 12, 0, 15), 0);
  EXPECT_STREQ(FirstFieldText, "DEEP.WAD");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir_ / "GAMES"));
  // The browser's search text does not carry into the listing.
  ASSERT_EQ(seen_.size(), 7u);
  EXPECT_EQ(ScreenRow(seen_[1].screen.data(), 22).substr(27, 3), "   ");
  EXPECT_EQ(seen_[3].cursorRow, 6);
  EXPECT_EQ(seen_[4].Row(3), Listed(2, "DEEP.WAD"));
  EXPECT_EQ(ListTop, 37);
  EXPECT_EQ(CursorRow, 9);
  EXPECT_EQ(SearchLength, 0);
  EXPECT_STREQ(SearchString, "");
  EXPECT_EQ(FileCount, 0);
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(ListRow(r), std::string(20, ' ')) << r;
  EXPECT_EQ(Pc().cursorColumn, 1);
  EXPECT_EQ(Pc().cursorRow, 1);
}

// Every Linux folder but the root has "..", so a mask that matches nothing
// still lists it, the way out to look elsewhere, as under DOS in any
// subdirectory. Only a folder with nothing to list returns -1 at once.
TEST_F(FileSelectorTest, NoMatchListsOnlyTheParentAndAnUnreadableFolderNothing) {
  File("A.TXT");
  Watch();
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].Row(2), Listed(1, "..", true));
  EXPECT_EQ(seen_[0].Row(3), std::string(20, ' '));

  // A folder removed under the program lists nothing: no key is read.
  fs::create_directory(dir_ / "GONE");
  fs::current_path(dir_ / "GONE");
  fs::remove(dir_ / "GONE");
  seen_.clear();
  std::strcpy(SecondFieldText, "*.WAD");
  Keys("\r");
  EXPECT_EQ(SelectFile("*.WAD"), -1);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(EditSecondField(30, 12, 0, 15), -1);
  EXPECT_STREQ(SecondFieldText, "*.WAD");
  fs::current_path(dir_.path());
}

TEST_F(FileSelectorTest, ManyFilesAreAllListedAndNumbered) {
  for (int i = 0; i < 10001; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.WAD", i);
    dir_.Write(name, {});
  }
  Watch();
  Extended(kEnd);
  Keys("\r");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  EXPECT_STREQ(SelectedFileName, "F10000.WAD");
  ASSERT_EQ(seen_.size(), 3u);
  const Seen& end = seen_[2];
  EXPECT_EQ(end.listTop, 10002 - 22);
  EXPECT_EQ(end.cursorRow, 23);
  EXPECT_EQ(end.Row(23), "10002F10000.WAD     ");
  EXPECT_EQ(end.Row(2), "9981 F09979.WAD     ");
  EXPECT_EQ(end.Row(21), "10000F09998.WAD     ");
}

TEST_F(FileSelectorTest, SearchPlacesTheFirstMatchLikeTheBrowser) {
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.WAD", i);
    dir_.Write(name, {});
  }
  Watch();
  Keys("f0599x\b\b\b\b\b\b\b\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  std::vector<std::pair<int, int>> positions;
  for (const Seen& s : seen_) positions.emplace_back(s.listTop, s.cursorRow);
  EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{0, 2},
                                                          {0, 3},      // f: F0000.WAD after ".."
                                                          {0, 3},      // f0
                                                          {491, 12},   // f05
                                                          {579, 14},   // f059: clamped at the end
                                                          {579, 23},   // f0599
                                                          {579, 23},   // f0599x: no match
                                                          {579, 23},   // f0599
                                                          {579, 14},   // f059
                                                          {491, 12},   // f05
                                                          {0, 3},      // f0
                                                          {0, 3},      // f
                                                          {0, 3},      // empty: stays
                                                          {0, 3}}));   // nothing to remove
  // The search box shows the text; the cursor line shows the hit.
  EXPECT_EQ(ScreenRow(seen_[3].screen.data(), 22).substr(27, 11), "f05        ");
  EXPECT_EQ(seen_[3].Row(12), Listed(502, "F0500.WAD"));
  EXPECT_EQ(ScreenAttr(seen_[3].screen.data(), 7, 12), 0x7F);
  EXPECT_EQ(ScreenRow(seen_[6].screen.data(), 22).substr(27, 11), "f0599x     ");
}

TEST_F(FileSelectorTest, MovementKeysKeepTheListInsideItsRecords) {
  for (int i = 0; i < 49; ++i) File("F" + std::to_string(100 + i) + ".WAD");  // 50 records with ".."
  Watch();
  struct Step {
    std::string keys;
    int listTop, cursorRow;
  } steps[] = {
      {std::string("\0H", 2), 0, 2},  // Up at the top: nothing
      {std::string("\0P", 2), 0, 3},
      {"P", 0, 4},                    // a capital P is Down too
      {std::string("\0Q", 2), 21, 4},
      {std::string("\0Q", 2), 28, 23},  // clamped at the end
      {std::string("\0P", 2), 28, 23},  // Down at the last record: nothing
      {std::string("\0H", 2), 28, 22},
      {std::string("\0I", 2), 7, 22},
      {std::string("\0I", 2), 0, 2},
      {std::string("\0O", 2), 28, 23},
      {std::string("\0G", 2), 0, 2},
  };
  for (const Step& s : steps) Keys(s.keys);
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  size_t read = 1;  // the first read sees the start position
  for (const Step& s : steps) {
    read += s.keys.size();
    ASSERT_LT(read - 1, seen_.size());
    // Seen before the next key: the position after this step.
    const Seen& after = seen_[read - 1];
    EXPECT_EQ(after.listTop, s.listTop) << s.keys;
    EXPECT_EQ(after.cursorRow, s.cursorRow) << s.keys;
  }
}

TEST_F(FileSelectorTest, FewRecordsStopTheCursorAtTheLastOne) {
  File("ONE.WAD");
  File("TWO.WAD");
  Watch();
  Extended(kPageDown);
  Extended(kDown);
  Extended(kPageUp);
  Extended(kEnd);
  Extended(kUp);
  Extended(kHome);
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  std::vector<std::pair<int, int>> positions;
  for (size_t i = 0; i < seen_.size(); i += 2) positions.emplace_back(seen_[i].listTop, seen_[i].cursorRow);
  EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{0, 2}, {0, 4}, {0, 4}, {0, 2}, {0, 4}, {0, 3}, {0, 2}}));
}

TEST_F(FileSelectorTest, UpperCaseMasksMatchMixedCaseNamesShownAsOnDisk) {
  File("Doom2.wad");
  File("map01.WAD");
  File("readme.txt");
  File(".hidden.wad");
  fs::create_directory(dir_ / "Levels");
  fs::create_directory(dir_ / ".config");
  Watch();
  Extended(kDown);
  Keys("\r");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  EXPECT_STREQ(SelectedFileName, "Doom2.wad");
  EXPECT_EQ(Rows(seen_[0], 5), (std::vector<std::string>{Listed(1, "..", true), Listed(2, "Doom2.wad"),
                                                           Listed(3, "Levels", true), Listed(4, "map01.WAD"),
                                                           std::string(20, ' ')}));
}

TEST_F(FileSelectorTest, NamesLongerThanTheFieldAreNotListed) {
  File("SHORT.WAD");
  File("A_VERY_LONG_NAME.WAD");
  fs::create_directory(dir_ / "a_long_folder_name");
  Watch();
  Keys("\x1b");
  EXPECT_EQ(SelectFile("*.WAD"), 0);
  EXPECT_EQ(Rows(seen_[0], 3), (std::vector<std::string>{Listed(1, "..", true), Listed(2, "SHORT.WAD"),
                                                           std::string(20, ' ')}));
}

}  // namespace
}  // namespace zeb::testing
