// Colour differences as the eye sees them: sRGB colours in CIELAB and the
// CIEDE2000 distance between two of them, where a distance of about 1 is
// the least difference an observer notices side by side. The terminal's
// palette colours are chosen with it; RGB distances rank dark saturated
// colours nearer to greys than to their own hue.
#pragma once

#include "zeb/platform/terminal_colours.h"

namespace zeb::platform {

struct Lab {
  double l = 0, a = 0, b = 0;
};

// sRGB (IEC 61966-2-1, D65 white) to CIELAB.
Lab LabFromRgb(Rgb c);

// CIEDE2000 (CIE 142-2001), computed as Sharma, Wu and Dalal set it out
// ("The CIEDE2000 Color-Difference Formula: Implementation Notes", 2005),
// with kL = kC = kH = 1.
double Ciede2000(const Lab& x, const Lab& y);

}  // namespace zeb::platform
