// The magenta boxes the texture and PNames screens put over the panel.
#pragma once

namespace zeb {

// A 44-column box at columns 18 to 61, rows 10 to 12, white on magenta,
// with a 40-character text on its middle row.
void ShowNoticeBox(const char* text40);
// A box of 49 columns at column 27 from row 10, white on magenta, with the
// given 45-character middle rows (and title after the top-left corner).
void ShowDialogBox(const char* title, const char* const* rows, int rowCount);

}  // namespace zeb
