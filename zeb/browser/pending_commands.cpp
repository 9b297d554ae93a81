// Placeholders for the commands that later work builds (see the header).
// Each does nothing; the name dialog reports a cancel, as ESC would.
#include "zeb/browser/pending_commands.h"

namespace zeb {

char TextureLumpName[9] = {};

void ExportRaw() {}
void ExportImage() {}
void ExportSound() {}
void ExportToPwad() {}
void ImportRawToIwad() {}
void ImportRawToPwad() {}
void RunImportKey(int) {}
void RunForMarked(void (*)()) {}
int16_t AskOnePwadName() { return -1; }

void OpenTextureDirectory() {}
void EditPNames() {}

}  // namespace zeb
