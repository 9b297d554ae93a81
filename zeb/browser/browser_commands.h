// The pieces of the browser's key table that live in their own files.
#pragma once

#include <cstdint>

namespace zeb {

// SPACE: toggles the mark of the entry under the cursor and steps down.
void ToggleMarkAndStep();
// Appends a typed character to the search text, or removes the last one
// (character 8), and moves to the first entry that matches.
void EditSearch(uint8_t character);
// RET: shows or plays the entry under the cursor.
void ShowOrPlayResource();
// ALT+T / ALT+P: moves to the first entry whose name begins with prefix, or
// shows message (position unchanged) when there is none.
void JumpToResource(const char* prefix, int16_t message);
// The rename after its dialog: text (as typed) becomes the name of the entry
// under the cursor, in upper case and cut to 8 characters, in memory and in
// the file.
void ApplyRename(const char* text);
// F3's command: the picture or sound export that fits the current entry.
void ExportByKind();

}  // namespace zeb
