#include "zeb/ui/directory_screen.h"

namespace zeb {

char SearchString[9];
int16_t SearchLength = 0;

}  // namespace zeb
