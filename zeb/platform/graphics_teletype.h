// The video BIOS's teletype output in the 320 x 200 graphics mode: 8 x 8
// character cells, 40 columns by 25 rows, drawn with the BIOS font.
#pragma once

#include <cstdint>

namespace zeb::platform {

class Machine;

// The 8 rows of a character's glyph, most significant bit leftmost.
const uint8_t* VgaFontGlyph(uint8_t character);

// Writes one character at the BIOS cursor (machine.cursorColumn, cursorRow)
// in colour, its cell's other pixels 0, and moves the cursor on: CR to the
// row's start, LF down, the other characters right, wrapping after column 39.
void GraphicsTeletype(Machine& machine, uint8_t character, uint8_t colour);

}  // namespace zeb::platform
