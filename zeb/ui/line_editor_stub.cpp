// Placeholder until the line editor is built: every dialog is cancelled.
#include "zeb/ui/line_editor.h"

namespace zeb {

char FirstFieldText[13];
char SecondFieldText[13];
char SelectedFileName[13];
uint16_t FileCount;

int16_t EditFirstField(int, int, int, int) { return -1; }
int16_t EditSecondField(int, int, int, int) { return -1; }
int16_t SelectFile(const char*) { return -1; }

}  // namespace zeb
