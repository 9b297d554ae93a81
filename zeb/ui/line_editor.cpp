// The two dialog fields and their line editor.
#include "zeb/ui/line_editor.h"

#include <cstdio>
#include <cstring>

#include "zeb/platform/machine.h"
#include "zeb/ui/screen.h"

namespace zeb {

char FirstFieldText[13];
char SecondFieldText[13];
char SelectedFileName[13];

namespace {

constexpr int kFieldWidth = 12;
constexpr uint8_t kEsc = 27, kReturn = 13, kBackspace = 8;

bool IsFieldCharacter(int code) { return code >= 32 && code <= 122; }

void ShowField(const char* text, int column, int row, int background, int foreground) {
  PutText(column, row, background, foreground, "            ");
  PutText(column, row, background, foreground, text);
}

int16_t EditField(char* text, int column, int row, int background, int foreground) {
  auto& pc = platform::Pc();
  text[kFieldWidth] = '\0';
  int n = static_cast<int>(std::strlen(text));
  pc.SetCursor(column + n, row);
  int key = pc.ReadKey();
  // Typing first replaces the proposed text instead of extending it.
  if (IsFieldCharacter(key)) n = 0;
  for (;;) {
    if (IsFieldCharacter(key)) {
      if (n < kFieldWidth) {
        text[n++] = static_cast<char>(key);
        text[n] = '\0';
        ShowField(text, column, row, background, foreground);
      }
    } else if (key == kReturn) {
      break;
    } else if (key == kBackspace) {
      if (n > 0) {
        text[--n] = '\0';
        ShowField(text, column, row, background, foreground);
      }
    } else if (key == kEsc) {
      return -1;
    }
    // The 0 of an extended key is passed over; its scan code comes next and
    // is taken like a typed character.
    pc.SetCursor(column + n, row);
    key = pc.ReadKey();
  }
  ParkCursor();
  if (std::strchr(text, '*') == nullptr) return 0;
  if (SelectFile(text) == -1 || SelectedFileName[0] == '\0') return -1;
  std::snprintf(text, kFieldWidth + 1, "%s", SelectedFileName);
  // Cleared first so that no tail of a longer mask stays beside the name.
  ShowField(text, column, row, background, foreground);
  return 0;
}

}  // namespace

int16_t EditFirstField(int column, int row, int background, int foreground) {
  return EditField(FirstFieldText, column, row, background, foreground);
}

int16_t EditSecondField(int column, int row, int background, int foreground) {
  return EditField(SecondFieldText, column, row, background, foreground);
}

}  // namespace zeb
