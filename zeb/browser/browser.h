// The browser's key loop and the commands it owns.
#pragma once

#include <cstdint>

namespace zeb {

// Runs the key loop over the directory screen; returns on ESC or when the
// directory is empty.
void RunBrowser();
// Puts the list so that entry i is under the cursor, in the middle row where
// the list allows.
void PositionOnEntry(int i);

// Removes the marked entries (or the one under the cursor) from the open
// WAD's directory; their data stays in the file.
void DeleteMarked();
// Asks for a new name for the entry under the cursor and writes it.
void RenameResource();
// ALT+U: undoes the last change to the open WAD and says what it was on the
// status line.
void UndoLastChangeKey();
// Asks for a WAD file and makes it the open WAD.
void LoadWad();
// Runs the command interpreter named by COMSPEC.
void DosShell();
// Clears every mark.
void UnmarkAll();

}  // namespace zeb
