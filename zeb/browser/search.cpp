/*
 * Incremental search: each typed key grows or shrinks SearchString, which holds up to 8
 * characters, and the cursor jumps to the first entry whose name begins with it.
 */
#include "zeb/browser/browser.h"
#include "zeb/browser/browser_commands.h"
#include "zeb/browser/list_movement.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr int16_t kLongestSearch = 8;

}  // namespace

void EditSearch(uint8_t character) {
  if (character == kBackspace) {
    if (SearchLength == 0) return;
    SearchString[--SearchLength] = 0;
  } else {
    if (SearchLength >= kLongestSearch) return;
    SearchString[SearchLength++] = static_cast<char>(character);
    SearchString[SearchLength] = 0;
  }
  ShowSearchString();
  // An empty search or a prefix with no match leaves the cursor where it is.
  if (SearchLength > 0) {
    const int hit = FindEntryByPrefix(SearchString, SearchLength);
    if (hit >= 0) PositionOnEntry(hit);
  }
  DrawDirectoryList();
}

}  // namespace zeb
