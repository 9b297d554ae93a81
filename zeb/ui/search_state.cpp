/*
 * ResetSearch zeroes the search text and its length; ShowSearchString blanks eleven cells on row
 * 22 and redraws the text.
 */
#include "zeb/ui/directory_screen.h"

#include <cstring>

#include "zeb/ui/screen.h"

namespace zeb {

char SearchString[9];
int16_t SearchLength = 0;

void ResetSearch() {
  std::memset(SearchString, 0, sizeof SearchString);
  SearchLength = 0;
}

void ShowSearchString() {
  PutText(27, 22, 0, 15, "           ");
  PutText(27, 22, 0, 15, SearchString);
}

}  // namespace zeb
