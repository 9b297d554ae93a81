// Placeholders until the batch operations are built: each reports failure.
#include "zeb/batch/batch.h"

#include "zeb/core/startup.h"
#include "zeb/platform/machine.h"

namespace zeb {

int16_t MergePwad() { return 0; }
int16_t RestoreIwad() { return 0; }
void AddSprites() {
  platform::Pc().ConsoleWrite("\360 Not available yet.\n");
  Terminate(0);
}
void AddFlats() { AddSprites(); }
int16_t CleanWad() { return -1; }

}  // namespace zeb
