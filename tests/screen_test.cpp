// The text writers' placement rules and the message box.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/driver.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/screen.h"

namespace zeb::testing {
namespace {

using platform::Pc;

// The 12 cells from column 10 of row 5 after a writer ran over '.' cells.
std::string CellsAfter(void (*write)()) {
  Pc().Reset();
  for (int c = 0; c < 80; ++c) Pc().TextChar(c, 5) = '.';
  write();
  return Pc().TextRow(5).substr(10, 12);
}

TEST(ScreenTest, NumberWritersPlaceDigitsByTheirRules) {
  struct Case {
    void (*write)();
    const char* cells;
  };
  const Case cases[] = {
      {[] { PutSize(10, 5, 0, 15, 0); }, ".....0......"},
      {[] { PutSize(10, 5, 0, 15, 42); }, "....42......"},
      {[] { PutSize(10, 5, 0, 15, 99999); }, ".99999......"},
      {[] { PutSize(10, 5, 0, 15, 123456); }, "123456......"},
      {[] { PutSize(10, 5, 0, 15, 1234567); }, "1234567....."},
      {[] { PutSize(10, 5, 0, 15, -3); }, ".....-3....."},
      {[] { PutNumber5(10, 5, 0, 15, 7); }, "7    ......."},
      {[] { PutNumber5(10, 5, 0, 15, 9999); }, "9999 ......."},
      {[] { PutNumber5(10, 5, 0, 15, 12345); }, "............"},
      {[] { PutNumber3(10, 5, 0, 15, 5); }, "..5........."},
      {[] { PutNumber3(10, 5, 0, 15, 64); }, ".64........."},
      {[] { PutNumber3(10, 5, 0, 15, 1000); }, "............"},
      {[] { PutNumber(10, 5, 0, 15, 320); }, "320........."},
      {[] { PutHexByte(10, 5, 0, 15, 10); }, "0A.........."},
      {[] { PutHexByte(10, 5, 0, 15, 255); }, "FF.........."},
  };
  for (const Case& c : cases) EXPECT_EQ(CellsAfter(c.write), c.cells);
}

TEST(ScreenTest, PutTextWritesAttributesAndRunsOnToTheNextRow) {
  Pc().Reset();
  EXPECT_EQ(PutText(3, 3, 1, 15, ""), 0);
  EXPECT_EQ(Pc().TextChar(3, 3), ' ');
  EXPECT_EQ(PutText(78, 3, 1, 143, "abc"), 3);
  EXPECT_EQ(Pc().TextChar(79, 3), 'b');
  EXPECT_EQ(Pc().TextChar(0, 4), 'c');
  // Foreground 143 carries into the background: blinking white on blue.
  EXPECT_EQ(Pc().TextAttr(0, 4), 0x9F);
  // Text past the end of the screen is dropped, not written beyond it.
  EXPECT_EQ(PutText(78, 24, 0, 7, "xyz"), 3);
  EXPECT_EQ(Pc().TextChar(79, 24), 'y');
}

TEST(ScreenTest, MessageBoxTakesOneCharacterAndLeavesTheRest) {
  platform::HeadlessPresenter presenter;
  presenter.AddExtendedKey(80);  // an arrow: its scan code stays for the next reader
  Pc().Reset();
  Pc().SetPresenter(&presenter);
  uint8_t box[4][44 * 2];
  // Only the first read sees the box; the redraw after it covers the box.
  bool taken = false;
  presenter.onKeyRead = [&](platform::Machine& m) {
    if (taken) return;
    taken = true;
    for (int r = 0; r < 4; ++r) std::memcpy(box[r], m.textMemory + ((10 + r) * 80 + 18) * 2, sizeof box[r]);
  };
  ShowMessage(3);
  EXPECT_EQ(Pc().ReadKey(), 80);
  Pc().SetPresenter(nullptr);
  std::string row11;
  for (int c = 0; c < 44; ++c) row11 += static_cast<char>(box[1][c * 2]);
  EXPECT_EQ(row11, " \263          Error writing file!           \263 ");
  EXPECT_EQ(box[1][1], 0x4F);
  std::string row12;
  for (int c = 0; c < 44; ++c) row12 += static_cast<char>(box[2][c * 2]);
  // The 41-character field's last cell lies under the closing bar.
  EXPECT_EQ(row12, " \263             Hit any key...             \263 ");
  EXPECT_EQ(box[2][2 * 2 + 1], 0x40);  // black on red inside the box
  EXPECT_EQ(box[0][1 * 2], 0xDA);
  EXPECT_EQ(box[3][43 * 2 - 2], 0xD9);
}

}  // namespace
}  // namespace zeb::testing
