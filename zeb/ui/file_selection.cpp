// The keys and the screen of the file selector's list.
#include <strings.h>

#include <cstdio>

#include "zeb/core/globals.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/file_selector.h"
#include "zeb/ui/list_position.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kListColumn = 2;
constexpr int kFirstRow = 2;
constexpr int kLastRow = 23;
constexpr int kListRows = kLastRow - kFirstRow + 1;

constexpr uint8_t kEsc = 27, kReturn = 13, kBackspace = 8;
constexpr uint8_t kUp = 72, kDown = 80, kPageUp = 73, kPageDown = 81, kHome = 71, kEnd = 79;

void PutFileRow(int row, int index, int background) {
  const FileListEntry& entry = FileList[index];
  int number = index + 1;
  if (number <= 9999) {
    PutNumber5(kListColumn, row, background, 15, static_cast<int16_t>(number));
  } else {
    // Five digits fill the number field exactly; PutNumber5 stops at 9999.
    PutNumber(kListColumn, row, background, 15, number);
  }
  char name[16];
  std::snprintf(name, sizeof name, "%-15.12s", entry.name);
  PutText(7, row, background, 15, name);
  if (entry.key == 0) PutText(19, row, background, 15, "DIR");
}

// The first record whose name begins with SearchString, any case.
void SearchRecords() {
  for (int i = 0; i < FileCount; ++i) {
    if (strncasecmp(FileList[i].name, SearchString, static_cast<size_t>(SearchLength)) == 0) {
      PlaceInList(i, FileCount);
      return;
    }
  }
}

bool IsSearchCharacter(int code) { return (code >= 33 && code <= 57) || (code >= 95 && code <= 122); }

// One key as the lists see it: the 0 of an extended key is passed over, so
// its scan code acts like the character with that code.
int ReadKeyCode() {
  int code = platform::Pc().ReadKey();
  if (code == 0) code = platform::Pc().ReadKey();
  return code;
}

// The list position for the last page: the last record on row 23, or all
// records from the top when they fit.
void GoToEnd() {
  int count = FileCount;
  ListTop = static_cast<int32_t>(count - kListRows);
  CursorRow = kLastRow;
  if (ListTop < 0) {
    ListTop = 0;
    CursorRow = static_cast<int32_t>(count + 1);
  }
}

}  // namespace

void DrawFileList() {
  // The browser's search text was emptied for the listing: nothing of it
  // stays in the field.
  if (!PatchEditMode && SearchLength == 0) PutText(27, 22, 0, 7, "           ");
  PutText(27, 22, 0, 15, SearchString);
  // Hide the "Size" heading of the directory screen.
  PutText(18, 1, 1, 1, "     ");
  const char* blank = "                    ";
  if (FileCount == 0) {
    for (int row = kFirstRow; row <= kLastRow; ++row) PutText(kListColumn, row, 0, 15, blank);
    return;
  }
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    int i = row - kFirstRow;
    if (i < FileCount && ListTop + i < FileCount)
      PutFileRow(row, ListTop + i, 0);
    else
      PutText(kListColumn, row, 0, 15, blank);
  }
  int current = ListTop + CursorRow - kFirstRow;
  if (current >= 0 && current < FileCount) PutFileRow(CursorRow, current, 7);
}

int RunFileSelection() {
  ListTop = 0;
  CursorRow = kFirstRow;
  DrawFileList();
  for (;;) {
    int code = ReadKeyCode();
    int count = FileCount;
    switch (code) {
      case kEsc:
        SelectedFileName[0] = '\0';
        return -1;
      case kReturn: {
        int current = ListTop + CursorRow - kFirstRow;
        if (current < 0 || current >= count) break;
        std::snprintf(SelectedFileName, sizeof SelectedFileName, "%.12s", FileList[current].name);
        return current;
      }
      case kPageUp:
        ListTop = static_cast<int32_t>(ListTop - 21);
        if (ListTop < 0) {
          ListTop = 0;
          CursorRow = kFirstRow;
        }
        break;
      case kPageDown:
        if (ListTop + 21 > count - kListRows)
          GoToEnd();
        else
          ListTop = static_cast<int32_t>(ListTop + 21);
        break;
      case kUp:
        if (CursorRow != kFirstRow)
          --CursorRow;
        else if (ListTop > 0)
          --ListTop;
        break;
      case kDown:
        if (CursorRow == kLastRow) {
          if (ListTop < count - kListRows) ++ListTop;
        } else if (CursorRow < count + 1) {
          ++CursorRow;
        }
        break;
      case kEnd:
        GoToEnd();
        break;
      case kHome:
        ListTop = 0;
        CursorRow = kFirstRow;
        break;
      case kBackspace:
        if (SearchLength > 0) {
          SearchString[--SearchLength] = '\0';
          ShowSearchString();
          if (SearchLength > 0) SearchRecords();
        }
        break;
      default:
        if (IsSearchCharacter(code) && SearchLength < 8) {
          SearchString[SearchLength++] = static_cast<char>(code);
          SearchString[SearchLength] = '\0';
          ShowSearchString();
          SearchRecords();
        }
        break;
    }
    DrawFileList();
  }
}

}  // namespace zeb
