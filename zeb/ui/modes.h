// The screen-mode flags of the texture and PNames editors; all 0 in the
// plain browser.
#pragma once

#include <cstdint>

namespace zeb {

extern uint8_t PNamesListMode;
extern uint8_t PatchEditMode;
extern uint8_t TextureViewMode;
extern uint8_t PNamesEditMode;
extern uint8_t PNamesSelectMode;

// The five mode flags back to 0, as at the start of a run.
void ResetModes();

// The size of the texture the patch editor composes, shown in its title.
extern int16_t NewTextureWidth;
extern int16_t NewTextureHeight;

}  // namespace zeb
