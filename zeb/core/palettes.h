// The four palette tables and the palette and mode switches of the video BIOS.
#pragma once

#include <cstdint>

namespace zeb {

extern uint8_t DoomPalette[768];
extern uint8_t HereticPalette[768];
extern const uint8_t TextPalette[768];
extern uint8_t BlackPalette[768];
// The games' palettes as their palette lumps store them, eight bits a
// channel; the tables above are these divided by 4.
extern const uint8_t DoomPalette8[768];
extern const uint8_t HereticPalette8[768];

// Loads a 768-byte table into DAC registers 0 to 255.
void LoadPalette(const uint8_t table[768]);
// Text mode 3 only (the BIOS clears the screen); the DAC is left alone.
void ResetTextMode();

}  // namespace zeb
