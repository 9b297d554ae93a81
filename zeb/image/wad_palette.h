// The palette a WAD's pictures are made in, eight bits a channel as the
// game stores it. PNG files carry it and are matched against it: the shown
// palette is the 6-bit DAC's, two bits short of it on most entries.
#pragma once

#include <array>
#include <cstdint>

namespace zeb {

using Palette8 = std::array<uint8_t, 768>;

// The first 768 bytes of the open WAD's PLAYPAL (the last entry of that
// name, the one the game takes); where the WAD has none, or one too short
// to hold a palette or outside the file, the built-in palette of "Palette
// choice". Read afresh at each call, so that a WAD loaded or a PLAYPAL
// imported since counts at once.
Palette8 WadPalette();

// The built-in palette of "Palette choice" (0 Doom, 1 Heretic).
Palette8 BuiltInPalette(int paletteChoice);

}  // namespace zeb
