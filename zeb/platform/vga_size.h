// The VGA's 320 x 200 graphics screen: also the size of the bitmaps the
// pictures are drawn in, built from and read into.
#pragma once

namespace zeb::platform {

constexpr int kVgaWidth = 320;
constexpr int kVgaHeight = 200;
constexpr int kVgaBytes = kVgaWidth * kVgaHeight;

}  // namespace zeb::platform
