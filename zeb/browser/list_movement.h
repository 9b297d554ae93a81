// The list position rules shared by the browser's keys. None of these
// redraws; the caller redraws the list once after the move.
#pragma once

#include <cstdint>

namespace zeb {

constexpr int16_t kTopListRow = 2;
constexpr int16_t kBottomListRow = 23;
constexpr int kListRowCount = 22;

// Commands that move the cursor for a while put it back afterwards.
struct SavedPosition {
  int32_t listTop;
  int32_t cursorRow;
  static SavedPosition Take();
  void Restore() const;
};

// The entry under the cursor.
int CurrentIndex();

void PageUp();
void PageDown();
// False when the cursor already stands on the last entry: the key then goes
// on to the later tests of the key table.
bool StepDown();
// False at the top of the directory, where Up does nothing.
bool StepUp();
void MoveToEnd();
void MoveToHome();
// Puts entry i under the cursor, moving the list as little as possible, and
// keeps the list inside the directory. For positions a change of the
// directory has left outside it.
void KeepCursorOnEntry(int i);

// Index of the first entry whose name begins with prefix (any case), or -1.
int FindEntryByPrefix(const char* prefix, int length);

}  // namespace zeb
