// Saving the edited patch-name list: as the PNAMES resource of a patch WAD
// or as a RAW file holding just that resource. Textures combined with the
// list keep their patches: their numbers move with the names (written into
// the patch WAD), and a save that would lose a patch is refused.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// 1 after writing, 0 after a refusal and -1 after a failure, both shown.
int16_t SavePNamesData(const std::string& output);

}  // namespace zeb
