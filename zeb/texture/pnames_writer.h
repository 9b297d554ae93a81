// Saving the edited patch-name list: as the PNAMES resource of a patch WAD
// or as a RAW file holding just that resource.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// 1 after writing, -1 after a failure it has shown (message 3).
int16_t SavePNamesData(const std::string& output);

}  // namespace zeb
