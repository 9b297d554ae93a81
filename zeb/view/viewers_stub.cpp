// Placeholders until the viewers are built.
#include "zeb/view/viewers.h"

namespace zeb {

void ShowGraphic() {}
void HexDump() {}
void ShowTextScreen() {}

}  // namespace zeb
