// The sixteen text colours as the VGA shows them: each attribute colour is a
// DAC register chosen by the attribute controller's palette, so a program
// that reloads the DAC changes the text colours. Terminals get the exact
// colour where they can, else the nearest they have.
#pragma once

#include <cstdint>

namespace zeb::platform {

enum class ColourDepth { kTrueColour, k256, k16, k8 };

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The DAC entry each of the sixteen text colours shows (the text mode
// palette: brown is entry 20, the bright colours 56..63).
extern const uint8_t kTextColourDacEntry[16];

// A 6-bit DAC component as 8 bits, full scale 63 -> 255.
constexpr uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>((v & 63) * 255 / 63); }

Rgb DacColour(const uint8_t dac[768], int entry);
Rgb TextColour(const uint8_t dac[768], int colour);

// The xterm 256-colour index nearest to c, from the colour cube and the grey
// ramp (16..255; the first sixteen are left out because users retheme them).
int Nearest256(Rgb c);
// The xterm 256-colour index (16..255) that looks most like c to the eye:
// the least CIEDE2000 distance. Slower than Nearest256; for colours that
// are looked up once and kept.
int Nearest256ByEye(Rgb c);
// The colour xterm shows for an index of 16..255.
Rgb Xterm256Colour(int index);
// The nearest of the sixteen ANSI colours, as curses numbers them (0 black,
// 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, +8 bright).
int Nearest16(Rgb c);

// A colour as curses is given it at this depth: 0xRRGGBB for direct colour
// terminals (kept clear of 0..7, which such terminals take as palette
// indexes), else a palette index.
int CursesColour(Rgb c, ColourDepth depth);

// The colour depth from what curses reports about the terminal.
ColourDepth DepthFromColourCount(int colours);

// The attribute byte split up as a VGA with blinking enabled reads it.
struct CellColours {
  int foreground = 7;  // 0..15
  int background = 0;  // 0..7
  bool blink = false;
};
constexpr CellColours SplitAttribute(uint8_t attr) {
  return CellColours{attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
}

}  // namespace zeb::platform
