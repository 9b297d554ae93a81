// The PNAMES list: the patch names shown as the resources they stand for,
// with marking and search. The PNames editor and the texture patch editor's
// choice of patches both run it.
#pragma once

#include <cstdint>

namespace zeb {

// PNameEntry.resource of a name that the editor is about to delete (apart
// from every directory index, however large the directory).
constexpr int kDeletedPName = -2;
// At most this many resources are marked in the list.
constexpr uint16_t kMostMarks = 64;

void DrawPNamesList();
// The key loop over the list; ends on ESC (all marks cleared), on F2 in the
// patch choice with something marked, and after a save in the PNames editor.
void RunPNamesList();
void FindPName();
void RemoveDeletedPNames();

// The PNames editor's own commands, run from the list.
void AddPNames();
void DeletePNames();
// F10: asks for the output and saves; true when the editor is to end.
bool SavePNamesDialog();

}  // namespace zeb
