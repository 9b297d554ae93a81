// The file selector's listing of the current folder and its list screen.
#pragma once

namespace zeb {

// Draws the listing in the list area of the directory screen: number, name
// and "DIR" for each of the 22 rows, the cursor line in white on grey; with
// no records the rows are cleared.
void DrawFileList();
// Runs the movement keys and the search over the listing until RET or ESC.
// Returns the index of the record chosen with RET (its name is then in
// SelectedFileName) or -1 after ESC (SelectedFileName empty). Starts at the
// top of the list and leaves the list position where the user left it.
int RunFileSelection();

}  // namespace zeb
