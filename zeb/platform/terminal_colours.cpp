/*
 * Turns VGA text colours, looked up through the DAC, into what a terminal can show: a packed
 * 24-bit value, the nearest xterm 256-colour index, or the nearest of the sixteen (or eight) ANSI
 * colours. Nearest256 and Nearest16 rank by a weighted squared RGB distance, Nearest256ByEye by
 * CIEDE2000 against a CIELAB table built once. All three searches use a strict less-than, so on a
 * tie the lowest index wins.
 */
#include "zeb/platform/terminal_colours.h"

#include <array>

#include "zeb/platform/perceptual_colour.h"

namespace zeb::platform {

const uint8_t kTextColourDacEntry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {

int Distance(Rgb a, Rgb b) {
  // Weighted for the eye's sensitivity; enough to rank candidates.
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  // At most 9 * 255 * 255 = 585225, well inside int.
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}


// The VGA's own sixteen colours in ANSI order: what a terminal's basic
// palette approximates.
constexpr Rgb kAnsi16[16] = {{0, 0, 0},     {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
                             {0, 0, 170},   {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
                             {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
                             {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

}  // namespace

constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

Rgb Xterm256Colour(int index) {
  if (index >= 232) {
    // The grey ramp 232..255 runs 8, 18, ... 238.
    uint8_t v = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  int i = index - 16;
  // i is a base-6 number of red, green, blue digits: index 196 gives i = 180, digits 5, 0, 0, so
  // (255, 0, 0).
  return {kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]};
}

Rgb DacColour(const uint8_t dac[768], int entry) {
  // Masking keeps the entry within the 768-byte table.
  const uint8_t* p = dac + (entry & 255) * 3;
  return {Expand6(p[0]), Expand6(p[1]), Expand6(p[2])};
}

Rgb TextColour(const uint8_t dac[768], int colour) { return DacColour(dac, kTextColourDacEntry[colour & 15]); }

int Nearest256(Rgb c) {
  int best = 16, bestDistance = 1 << 30;
  for (int i = 16; i < 256; ++i) {
    int d = Distance(c, Xterm256Colour(i));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int Nearest256ByEye(Rgb c) {
  // The 240 colours in CIELAB, worked out at the first call.
  static const std::array<Lab, 256> kLab = [] {
    std::array<Lab, 256> lab{};
    // Entries 0..15 stay default-built and are never read.
    for (int i = 16; i < 256; ++i) lab[i] = LabFromRgb(Xterm256Colour(i));
    return lab;
  }();
  const Lab meant = LabFromRgb(c);
  int best = 16;
  double bestDistance = 1e9;
  for (int i = 16; i < 256; ++i) {
    const double d = Ciede2000(meant, kLab[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int Nearest16(Rgb c) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int d = Distance(c, kAnsi16[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int CursesColour(Rgb c, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: {
      int packed = c.r << 16 | c.g << 8 | c.b;
      // Values 0..7 are black and the darkest blues: (0, 0, 0) is sent as 0x010101.
      return packed < 8 ? 0x010101 : packed;
    }
    case ColourDepth::k256: return Nearest256(c);
    case ColourDepth::k16: return Nearest16(c);
    // Dropping the bright bit: bright red 9 becomes red 1.
    case ColourDepth::k8: return Nearest16(c) & 7;
  }
  return 0;
}

ColourDepth DepthFromColourCount(int colours) {
  // 0x1000000 is 2^24, a full 24-bit range.
  if (colours >= 0x1000000) return ColourDepth::kTrueColour;
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  return ColourDepth::k8;
}

}  // namespace zeb::platform
