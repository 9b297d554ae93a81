// The status panel's line for a recorded demo.
#pragma once

#include "zeb/core/wad_directory.h"

namespace zeb {

// Version, skill, map and playing time of the demo in entry, on row 8.
void DescribeDemo(const WadDirEntry& entry);

}  // namespace zeb
