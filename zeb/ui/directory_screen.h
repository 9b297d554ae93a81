// The resource directory screen: frame, texts, list and status panel.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// The incremental search text of the lists, at most 8 characters.
extern char SearchString[9];
extern int16_t SearchLength;

// An empty search, as at the start of a run.
void ResetSearch();
// Clears the search field of the search box and writes SearchString there.
void ShowSearchString();

void DrawDirectoryScreen();
// The list, and the status panel of the entry under the cursor, which
// becomes CurrentEntry.
void DrawDirectoryList();
// What fills the status panel: the browser's classification of the entry
// (browser/classify.h), wired in at the start of a run (app/startup.h).
using StatusPanelFiller = void (*)();
void SetStatusPanelFiller(StatusPanelFiller fill);
// A line of news above the information box ("Undone: delete of DEMO1"),
// until the screen is next drawn in full. Empty text: nothing.
void ShowStatusLine(const std::string& text);

}  // namespace zeb
