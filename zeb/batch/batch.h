// The command-line operations on WAD files.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// Merges the sprite and flat directory of the PWAD in AuxFile into the IWAD
// in OpenWad. 1 on success, 0 on failure.
int16_t MergePwad();
// Puts the IWAD back as it was before a merge. 1 on success, 0 without marker.
int16_t RestoreIwad();
// Rebuild the PWAD in AuxFile with the IWAD's whole sprite or flat section
// into "ZEB.TMP"; on failure they print why and terminate.
void AddSprites();
void AddFlats();
// Writes OpenWad without its unused bytes to "ZEB.TMP". 1 when written, -1
// when stopped.
int16_t CleanWad();

// -x: the resources of the WAD in OpenWad (named wadName) into folder, in
// deutex's layout with its wadinfo.txt. Writes only files that do not
// exist yet. False after a failure, which it has printed.
bool ExtractWadToFolder(const std::string& wadName, const std::string& folder);
// -build: the WAD that the folder of wadinfo lists, into "ZEB.TMP", which
// then takes output's name. False after a failure, which it has printed;
// then no output is left.
bool BuildWadFromFolder(const std::string& wadinfo, const std::string& output);

}  // namespace zeb
