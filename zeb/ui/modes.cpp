/*
 * Holds five screen-mode flags, cleared together by ResetModes, and the composed texture's size,
 * which ResetModes leaves alone.
 */
#include "zeb/ui/modes.h"

namespace zeb {

uint8_t PNamesListMode = 0;
uint8_t PatchEditMode = 0;
uint8_t TextureViewMode = 0;
uint8_t PNamesEditMode = 0;
uint8_t PNamesSelectMode = 0;
int16_t NewTextureWidth = 0;
int16_t NewTextureHeight = 0;

void ResetModes() { PNamesListMode = PatchEditMode = TextureViewMode = PNamesEditMode = PNamesSelectMode = 0; }

}  // namespace zeb
