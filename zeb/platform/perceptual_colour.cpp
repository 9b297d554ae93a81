/*
 * Converts sRGB bytes to CIELAB by linearising each component, mixing the three into XYZ and
 * applying the cube-root Lab function. Ciede2000 then measures the distance between two Lab
 * colours, using the helpers for hue angles and seventh powers.
 */
#include "zeb/platform/perceptual_colour.h"

#include <cmath>
#include <numbers>

namespace zeb::platform {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

double Linear(uint8_t component) {
  const double c = component / 255.0;
  // 255 gives 1.0 and 0 gives 0; small values take the straight segment, the rest the 2.4 power
  // curve.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
  constexpr double d = 6.0 / 29.0;
  // The two pieces meet at t = d³: cbrt gives d, and d³/(3d²) + 4/29 = 2/29 + 4/29 = d, so the
  // curve has no jump.
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

// The hue angle in degrees, 0 <= h < 360; 0 for a grey.
double Hue(double b, double a) {
  if (a == 0 && b == 0) return 0;
  const double h = std::atan2(b, a) / kDegree;
  return h < 0 ? h + 360 : h;
}

double Pow7(double x) { return x * x * x * x * x * x * x; }

}  // namespace

Lab LabFromRgb(Rgb c) {
  const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  const double fx = LabF(x / 0.95047), fy = LabF(y), fz = LabF(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Ciede2000(const Lab& x, const Lab& y) {
  constexpr double k25To7 = 6103515625.0;  // 25^7
  const double cMean = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
  const double g = 0.5 * (1 - std::sqrt(Pow7(cMean) / (Pow7(cMean) + k25To7)));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
  const double h1 = Hue(x.b, a1), h2 = Hue(y.b, a2);

  const double dL = y.l - x.l, dC = c2 - c1;
  double dh = 0;
  if (c1 * c2 != 0) {
    dh = h2 - h1;
    // The hue difference takes the shorter arc: h1 = 350 and h2 = 10 give -340, which wraps to 20.
    if (dh > 180) dh -= 360;
    else if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1 * c2) * std::sin(dh * kDegree / 2);

  const double lMean = (x.l + y.l) / 2, cpMean = (c1 + c2) / 2;
  // If either chroma is 0 the hue is undefined, so dh stays 0 and hMean is the plain sum.
  // Otherwise the mean follows the shorter arc: 350 and 10 differ by 340 and sum to 360, giving
  // (360 - 360) / 2 = 0.
  double hMean = h1 + h2;
  if (c1 * c2 != 0) {
    if (std::abs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
    else if (h1 + h2 < 360) hMean = (h1 + h2 + 360) / 2;
    else hMean = (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos((hMean - 30) * kDegree) + 0.24 * std::cos(2 * hMean * kDegree) +
                   0.32 * std::cos((3 * hMean + 6) * kDegree) - 0.20 * std::cos((4 * hMean - 63) * kDegree);
  const double dTheta = 30 * std::exp(-((hMean - 275) / 25) * ((hMean - 275) / 25));
  const double rC = 2 * std::sqrt(Pow7(cpMean) / (Pow7(cpMean) + k25To7));
  const double l50 = (lMean - 50) * (lMean - 50);
  const double sL = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sC = 1 + 0.045 * cpMean;
  const double sH = 1 + 0.015 * cpMean * t;
  const double rT = -std::sin(2 * dTheta * kDegree) * rC;
  const double l = dL / sL, c = dC / sC, h = dH / sH;
  return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

}  // namespace zeb::platform
