// The resource directory screen: frame, texts, list and status panel.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// The incremental search text of the lists, at most 8 characters.
extern char SearchString[9];
extern int16_t SearchLength;

// Clears the search field of the search box and writes SearchString there.
void ShowSearchString();

void DrawDirectoryScreen();
void DrawDirectoryList();
// A line of news above the information box ("Undone: delete of DEMO1"),
// until the screen is next drawn in full. Empty text: nothing.
void ShowStatusLine(const std::string& text);

}  // namespace zeb
