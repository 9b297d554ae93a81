/*
 * Implements cursor and scroll rules for a list shown on 22 screen rows. ListPosition holds
 * references to the caller's top and row, so every method moves those variables directly, with
 * count taken as it was when the position was built. A page moves 21 items, keeping one item of
 * overlap.
 */
#include "zeb/texture/list_rules.h"

#include <algorithm>

namespace zeb {

namespace {

constexpr int kRows = 22;
constexpr int kPage = 21;

}  // namespace

void ListPosition::Home() {
  top = 0;
  row = 2;
}

void ListPosition::End() {
  // A short list keeps top at 0 and puts the cursor on the last item's row: count 5 gives row 6,
  // item 4. max keeps an empty list on row 2.
  if (count < kRows) {
    top = 0;
    row = static_cast<int32_t>(std::max(count + 1, 2));
  } else {
    // For a long list the cursor sits on row 23 and top = count - 22, so the current item is count
    // - 1.
    top = static_cast<int32_t>(count - kRows);
    row = 23;
  }
}

void ListPosition::PageUp() {
  top = static_cast<int32_t>(top - kPage);
  // Going past the start also resets the row to 2 through Home.
  if (top < 0) Home();
}

void ListPosition::PageDown() {
  top = static_cast<int32_t>(top + kPage);
  // Past the last full page End takes over. With count 30, top 0 becomes 21, which is above 8, so
  // top is 8 and row 23. With fewer than 22 items any page down ends in End.
  if (top > count - kRows) End();
}

void ListPosition::PageDownPNames() {
  if (count < kRows) return;
  // The page only advances if 21 more items exist; top is then clamped to the last full page.
  if (top + kPage <= count) top = static_cast<int32_t>(top + kPage);
  if (top > count - kRows) {
    top = static_cast<int32_t>(count - kRows);
    row = 23;
  }
}

void ListPosition::Up() {
  if (row > 2)
    --row;
  else if (top > 0)
    --top;
}

void ListPosition::Down() {
  // On the bottom row Down scrolls while items remain below. Otherwise the cursor moves only onto
  // an existing next item.
  if (row == 23) {
    if (top < count - kRows) ++top;
  } else if (Current() + 1 < count) {
    ++row;
  }
}

void ListPosition::KeepInside() {
  if (count <= 0) {
    Home();
    return;
  }
  // With count 10 after top 25, row 10: current 33 clamps to 9, first clamps to 0, and row becomes
  // 11.
  const int current = std::clamp(Current(), 0, count - 1);
  int first = std::clamp(static_cast<int>(top), 0, std::max(0, count - kRows));
  if (current < first) first = current;
  if (current > first + kRows - 1) first = current - (kRows - 1);
  top = static_cast<int32_t>(first);
  row = static_cast<int32_t>(current - first + 2);
}

void ListPosition::PlaceFound(int i) {
  // Ten items sit above i on row 12. i = 4 gives first 0, row 6. With count 30, i = 25 gives first
  // 15, above the last start 8, so first becomes 8 and row 19.
  int first = i - 10;
  int r = 12;
  if (first < 0) {
    first = 0;
    r = i + 2;
  }
  const int last = std::max(0, count - kRows);
  if (first > last) {
    first = last;
    r = i - first + 2;
  }
  top = static_cast<int32_t>(first);
  row = static_cast<int32_t>(r);
}

bool ListPosition::Move(int key, bool pnamesPageDown) {
  switch (key) {
    // These are the codes the positioning loop names Home, End, PgUp, PgDn, Up and Down.
    case 71: Home(); break;
    case 79: End(); break;
    case 73: PageUp(); break;
    case 81: pnamesPageDown ? PageDownPNames() : PageDown(); break;
    case 72: Up(); break;
    case 80: Down(); break;
    default: return false;
  }
  return true;
}

}  // namespace zeb
