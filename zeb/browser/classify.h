// What the entry under the cursor is, decided from its name, size and first
// bytes, and shown in the status panel. The kinds it finds are in
// lumps/lump_kinds.h.
#pragma once

#include "zeb/lumps/lump_kinds.h"

namespace zeb {

// Classifies CurrentEntry and fills the status panel.
void ClassifyEntry();

}  // namespace zeb
