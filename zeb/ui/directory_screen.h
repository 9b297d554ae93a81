// The resource directory screen: frame, texts, list and status panel.
#pragma once

#include <cstdint>

namespace zeb {

// The incremental search text of the lists, at most 8 characters.
extern char SearchString[9];
extern int16_t SearchLength;

// An empty search, as at the start of a run.
void ResetSearch();
// Clears the search field of the search box and writes SearchString there.
void ShowSearchString();

void DrawDirectoryScreen();
void DrawDirectoryList();

}  // namespace zeb
