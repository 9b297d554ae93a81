// Placement of a found item in the 22-row lists (the resource list and the
// file selector share it).
#pragma once

namespace zeb {

// Sets ListTop and CursorRow so that item index of a list of count items
// stands under the cursor, in the middle row where the list allows.
void PlaceInList(int index, int count);

}  // namespace zeb
