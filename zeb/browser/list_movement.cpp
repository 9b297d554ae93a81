/*
 * Keeps the browser's list position in two globals: ListTop, the index of the entry in the first
 * list row, and CursorRow, the screen row of the cursor, from 2 to 23. CurrentIndex derives the
 * entry under the cursor from the two. Every move only adjusts these numbers and leaves the
 * redrawing to the caller.
 */
#include "zeb/browser/list_movement.h"

#include "zeb/ui/list_position.h"
#include <algorithm>

#include "zeb/browser/browser.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/ui/list_position.h"

namespace zeb {

namespace {

// The last ListTop that still fills all 22 rows (0 for short directories).
int LastListTop() { return std::max(0, static_cast<int>(EntryCount) - kListRowCount); }

// One page is 21 rows, so that one line of the old page stays in view.
constexpr int kPageStep = 21;

}  // namespace

SavedPosition SavedPosition::Take() { return {ListTop, CursorRow}; }

void SavedPosition::Restore() const {
  ListTop = listTop;
  CursorRow = cursorRow;
}

// Example: ListTop 10 and CursorRow 5 give entry 13.
int CurrentIndex() { return ListTop + CursorRow - 2; }

void PageUp() {
  // The cursor keeps its row unless the list hits the top.
  ListTop = static_cast<int32_t>(ListTop - kPageStep);
  if (ListTop < 0) {
    ListTop = 0;
    CursorRow = kTopListRow;
  }
}

void PageDown() {
  int top = ListTop + kPageStep;
  // A page that would start past the last entry is taken back.
  if (top >= EntryCount) top -= kPageStep;
  // Example: with 30 entries and ListTop 0, top 21 exceeds 8, so the list starts at 8 and the
  // cursor sits on row 23, entry 29.
  if (EntryCount >= kListRowCount && top > EntryCount - kListRowCount) {
    top = EntryCount - kListRowCount;
    CursorRow = kBottomListRow;
  }
  if (top < 0) {
    top = 0;
    CursorRow = kTopListRow;
  }
  ListTop = static_cast<int32_t>(top);
}

bool StepDown() {
  if (CursorRow == kBottomListRow) {
    // At the bottom row the list scrolls but never past LastListTop, and the call still returns
    // true.
    ListTop = static_cast<int32_t>(std::min(ListTop + 1, LastListTop()));
    return true;
  }
  if (CurrentIndex() < EntryCount - 1) {
    ++CursorRow;
    return true;
  }
  return false;
}

bool StepUp() {
  if (CursorRow > kTopListRow)
    --CursorRow;
  else if (ListTop > 0)
    --ListTop;
  else
    return false;
  return true;
}

void MoveToEnd() {
  ListTop = static_cast<int32_t>(EntryCount - kListRowCount);
  CursorRow = kBottomListRow;
  if (ListTop < 0) {
    ListTop = 0;
    // In a short directory, row EntryCount + 1 is the last entry: 0 + (EntryCount + 1) - 2.
    CursorRow = static_cast<int32_t>(EntryCount + 1);
  }
}

void MoveToHome() {
  ListTop = 0;
  CursorRow = kTopListRow;
}

void PositionOnEntry(int i) { PlaceInList(i, EntryCount); }

void KeepCursorOnEntry(int i) {
  if (EntryCount <= 0) {
    MoveToHome();
    return;
  }
  // Example: 50 entries, ListTop 40 and i 45 clamp the top to 28; 45 is within 28..49, so the
  // cursor goes to row 45 - 28 + 2 = 19.
  i = std::clamp(i, 0, static_cast<int>(EntryCount) - 1);
  int top = std::clamp(static_cast<int>(ListTop), 0, LastListTop());
  if (i < top) top = i;
  if (i > top + kListRowCount - 1) top = i - (kListRowCount - 1);
  ListTop = static_cast<int32_t>(top);
  CursorRow = static_cast<int32_t>(i - top + 2);
}

int FindEntryByPrefix(const char* prefix, int length) {
  for (int i = 0; i < EntryCount; ++i)
    if (NamePrefixEquals(ResourceDirectory[static_cast<size_t>(i)].name, prefix, static_cast<size_t>(length)))
      return i;
  return -1;
}

}  // namespace zeb
