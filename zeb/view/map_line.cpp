#include "zeb/view/map_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zeb {

namespace {

constexpr int kRight = kMapScreenWidth - 1;
constexpr int kBottom = kMapScreenHeight - 1;

bool OnScreen(int32_t x, int32_t y) { return x >= 0 && x <= kRight && y >= 0 && y <= kBottom; }

// Narrows [t0, t1] to where p * t <= q holds (one side of the rectangle,
// Liang and Barsky's form); false when nothing is left.
bool ClipSide(double p, double q, double& t0, double& t1) {
  if (p == 0) return q >= 0;
  const double t = q / p;
  if (p < 0) {
    if (t > t1) return false;
    t0 = std::max(t0, t);
  } else {
    if (t < t0) return false;
    t1 = std::min(t1, t);
  }
  return true;
}

// Cuts the line to the bitmap's pixel centres; false when it misses it. The
// cut ends are rounded to pixels and kept on the bitmap.
bool ClipToScreen(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  const double ax = x0, ay = y0, dx = static_cast<double>(x1) - ax, dy = static_cast<double>(y1) - ay;
  double t0 = 0, t1 = 1;
  if (!ClipSide(-dx, ax, t0, t1) || !ClipSide(dx, kRight - ax, t0, t1) || !ClipSide(-dy, ay, t0, t1) ||
      !ClipSide(dy, kBottom - ay, t0, t1))
    return false;
  auto pixel = [](double v, int limit) { return static_cast<int32_t>(std::clamp(std::round(v), 0.0, double(limit))); };
  x0 = pixel(ax + t0 * dx, kRight);
  y0 = pixel(ay + t0 * dy, kBottom);
  x1 = pixel(ax + t1 * dx, kRight);
  y1 = pixel(ay + t1 * dy, kBottom);
  return true;
}

}  // namespace

void DrawClippedLine(uint8_t* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  if (!(OnScreen(x0, y0) && OnScreen(x1, y1)) && !ClipToScreen(x0, y0, x1, y1)) return;
  // Bresenham's walk between two pixels of the bitmap stays inside their
  // bounding box, so no pixel needs a test of its own.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? kMapScreenWidth : -kMapScreenWidth;
  int error = dx + dy;
  uint8_t* at = bitmap + y0 * kMapScreenWidth + x0;
  const uint8_t* const last = bitmap + y1 * kMapScreenWidth + x1;
  for (;;) {
    *at = colour;
    if (at == last) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at += stepX;
    }
    if (twice <= dx) {
      error += dx;
      at += stepY;
    }
  }
}

}  // namespace zeb
