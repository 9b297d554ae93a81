// Placeholders for the commands that later work builds (see the header).
// Each does nothing.
#include "zeb/browser/pending_commands.h"

namespace zeb {

char TextureLumpName[9] = {};


}  // namespace zeb
