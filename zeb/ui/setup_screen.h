// The "Program Setup" screen.
#pragma once

namespace zeb {

// The settings screen; leaves with the directory screen and list redrawn.
void SetupScreen();
// Redraws the ten option lines with their marks and the label of the
// current row (1 to 10) in black; applies the derived values.
void DrawSetupOptions(int currentRow);

}  // namespace zeb
