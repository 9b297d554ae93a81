#include "zeb/ui/line_editor.h"

#include <cstring>

#include "tests/selector_fixture.h"
#include "zeb/ui/screen.h"

namespace zeb::testing {
namespace {

using platform::Pc;

class LineEditorTest : public SelectorTest {};

TEST_F(LineEditorTest, KeysEditTheProposedText) {
  struct Case {
    const char* proposed;
    std::string keys;
    int16_t result;
    const char* text;
  } cases[] = {
      {"POSSA1.RAW", "\r", 0, "POSSA1.RAW"},           // accepted unchanged
      {"POSSA1.RAW", "x\r", 0, "x"},                   // typing first replaces
      {"", "ABCDEFGHIJKLM\r", 0, "ABCDEFGHIJKL"},      // the 13th is ignored
      {"", "\b\bA\r", 0, "A"},                         // Backspace on empty
      {"POSSA1.RAW", "\b\b\b\r", 0, "POSSA1."},        // Backspace first keeps the rest
      {"POSSA1.RAW", "\bW\r", 0, "POSSA1.RAW"},        // then typing extends
      {"abc", "de\x1b", -1, "de"},                     // ESC keeps what was typed
      {"abc", "\x1b", -1, "abc"},
      {"a", "b{\x7f\x01" "c\r", 0, "bc"},               // outside space to "z": not stored
      {"AB", std::string("\0K\r", 3), 0, "ABK"},       // Left arrow adds its scan code
      {"AB", std::string("x\0M\r", 4), 0, "xM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposed + std::string(" + ") + c.keys);
    std::strcpy(FirstFieldText, c.proposed);
    Keys(c.keys);
    EXPECT_EQ(EditFirstField(30, 12, 0, 15), c.result);
    EXPECT_STREQ(FirstFieldText, c.text);
  }
}

TEST_F(LineEditorTest, FieldIsRedrawnAndTheCursorFollowsTheText) {
  std::strcpy(FirstFieldText, "first");
  std::strcpy(SecondFieldText, "POSSA1.RAW");
  std::vector<int> cursorColumns;
  presenter_.onKeyRead = [&](platform::Machine& m) {
    EXPECT_EQ(m.cursorRow, 7);
    cursorColumns.push_back(m.cursorColumn);
  };
  Keys("xy\b\r");
  EXPECT_EQ(EditSecondField(40, 7, 1, 14), 0);
  EXPECT_STREQ(SecondFieldText, "x");
  EXPECT_EQ(cursorColumns, (std::vector<int>{50, 41, 42, 41}));
  // The whole 12-cell field was cleared: nothing of the proposal is left.
  EXPECT_EQ(ScreenRow(Pc().textMemory, 7).substr(40, 12), "x           ");
  for (int c = 40; c < 52; ++c) EXPECT_EQ(ScreenAttr(Pc().textMemory, c, 7), 0x1E);
  // Parked where the directory screen hides it.
  EXPECT_EQ(Pc().cursorColumn, 1);
  EXPECT_EQ(Pc().cursorRow, 1);
  EXPECT_STREQ(FirstFieldText, "first");
}

TEST_F(LineEditorTest, ChosenFileReplacesTheMaskInTheField) {
  File("A.WAD");
  File("B.WAD");
  File("NOTES.TXT");
  std::strcpy(FirstFieldText, "x");
  PutText(30, 12, 0, 15, "x           ");
  Keys("*.WAD\r");
  Extended(80);  // Down from ".." to A.WAD
  Extended(80);
  Keys("\r");
  EXPECT_EQ(EditFirstField(30, 12, 0, 15), 0);
  EXPECT_STREQ(FirstFieldText, "B.WAD");
  EXPECT_EQ(ScreenRow(Pc().textMemory, 12).substr(30, 12), "B.WAD       ");
}

TEST_F(LineEditorTest, EscapeInTheSelectorCancelsTheEdit) {
  File("A.WAD");
  std::strcpy(FirstFieldText, "old");
  Keys("*.WAD\r\x1b");
  EXPECT_EQ(EditFirstField(30, 12, 0, 15), -1);
  EXPECT_STREQ(FirstFieldText, "*.WAD");
  EXPECT_STREQ(SelectedFileName, "");
}

}  // namespace
}  // namespace zeb::testing
