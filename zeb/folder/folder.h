// A whole WAD as a folder of sources in deutex's layout, and back: the
// command line's -x and -build.
#pragma once

#include <string>

namespace zeb {

// -x: the resources of the WAD in OpenWad (named wadName) into folder, in
// deutex's layout with its wadinfo.txt. Writes only files that do not
// exist yet. False after a failure, which it has printed.
bool ExtractWadToFolder(const std::string& wadName, const std::string& folder);
// -build: the WAD that the folder of wadinfo lists, into "ZEB.TMP", which
// then takes output's name. False after a failure, which it has printed;
// then no output is left.
bool BuildWadFromFolder(const std::string& wadinfo, const std::string& output);

}  // namespace zeb
