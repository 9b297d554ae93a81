// The command-line operations on WAD files.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// Merges the sprite and flat directory of the PWAD in AuxFile (opened as
// pwadName) into the IWAD in OpenWad. 1 on success, 0 on failure.
int16_t MergePwad(const std::string& pwadName);
// Puts the IWAD back as it was before a merge. 1 on success, 0 without marker.
int16_t RestoreIwad();
// Rebuild the PWAD in AuxFile with the IWAD's whole sprite or flat section
// into "ZEB.TMP"; on failure they print why and terminate.
void AddSprites();
void AddFlats();
// Undoes the last change of the WAD named wadName (null: the IWAD) from its
// journal and tells the outcome. 1 when something was undone, else 0.
int16_t UndoLastChange(const std::string* wadName);
// Writes OpenWad without its unused bytes to "ZEB.TMP". 1 when written, -1
// when stopped.
int16_t CleanWad();

}  // namespace zeb
