// The two dialog fields, their line editors and the file selector.
#pragma once

#include <cstdint>

namespace zeb {

// The first and second field of the dialogs: up to 12 characters.
extern char FirstFieldText[13];
extern char SecondFieldText[13];
// The name chosen in the file selector; empty after ESC.
extern char SelectedFileName[13];
extern uint16_t FileCount;

// Edit a field at (column, row) in the given colours; a "*" in the accepted
// text opens the file selector. 0 when accepted, -1 when cancelled.
int16_t EditFirstField(int column, int row, int background, int foreground);
int16_t EditSecondField(int column, int row, int background, int foreground);
// Lists the subdirectories and the files matching mask; -1 when there is
// nothing to list, 0 otherwise (SelectedFileName tells the choice).
int16_t SelectFile(const char* mask);

}  // namespace zeb
