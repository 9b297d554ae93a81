#include "zeb/texture/texture_writer.h"

#include "zeb/ui/screen.h"

namespace zeb {

void SaveTextureData() { ShowMessage(3); }

}  // namespace zeb
