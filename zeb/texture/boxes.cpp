/*
 * Draws two fixed framed boxes by building each screen row as one string and handing it to PutText
 * in white on magenta. Each row has a space margin on both sides, so a box is four columns wider
 * than its text.
 */
#include "zeb/texture/boxes.h"

#include <cstring>
#include <string>

#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kWhite = 15;

}  // namespace

void ShowNoticeBox(const char* text40) {
  const std::string bar(40, '\304');
  // 1 + 1 + 40 + 1 + 1 gives 44 columns, from 18 to 61.
  PutText(18, 10, kMagenta, kWhite, (" \332" + bar + "\277 ").c_str());
  PutText(18, 11, kMagenta, kWhite, (std::string(" \263") + text40 + "\263 ").c_str());
  PutText(18, 12, kMagenta, kWhite, (" \300" + bar + "\331 ").c_str());
}

void ShowDialogBox(const char* title, const char* const* rows, int rowCount) {
  std::string top = std::string(title);
  // resize cuts a longer title and pads a shorter one with the bar character, so the top row is
  // always 45 wide.
  top.resize(45, '\304');
  PutText(27, 10, kMagenta, kWhite, (" \332" + top + "\277 ").c_str());
  for (int i = 0; i < rowCount; ++i)
    PutText(27, 11 + i, kMagenta, kWhite, (std::string(" \263") + rows[i] + "\263 ").c_str());
  // The bottom edge follows the last row: two rows fill rows 11 and 12, and the edge sits on row
  // 13.
  PutText(27, 11 + rowCount, kMagenta, kWhite, (" \300" + std::string(45, '\304') + "\331 ").c_str());
}

}  // namespace zeb
