/*
 * Sets the list's top item and cursor row; list rows begin at screen row 2.
 */
#include "zeb/ui/list_position.h"

#include "zeb/core/globals.h"

namespace zeb {

void PlaceInList(int index, int count) {
  constexpr int kRows = 22;
  int top = index - 10;
  int row = 12;
  if (top < 0 || count < kRows) {
    top = 0;
    row = index + 2;
  } else if (top > count - kRows) {
    top = count - kRows;
    // Count 30, index 25: top 8, row 19.
    row = 24 - (count - index);
  }
  ListTop = static_cast<int32_t>(top);
  CursorRow = static_cast<int32_t>(row);
}

}  // namespace zeb
