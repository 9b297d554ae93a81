// Pictures larger than the 320 x 200 screen in the viewer: the whole
// picture scaled down to fit, keeping its aspect, or a screen's part of it
// at full size, moved about with the arrows.
#pragma once

#include <cstdint>

namespace zeb {

// Full-size steps of the arrows: a quarter of the screen.
constexpr int kPanColumns = 80;
constexpr int kPanRows = 50;

// Whether a picture of this size needs the fitted view.
inline bool IsLargerThanScreen(int width, int height) { return width > 320 || height > 200; }

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Where the fitted picture lies on the screen: as large as the screen
// takes it with its aspect kept (at least one pixel each way), centred.
ScreenRect FittedRect(int width, int height);

struct LargePictureView {
  bool fitted = true;
  // At full size: the picture's pixel at the screen's top-left. Along a
  // side shorter than the screen's the picture is centred instead.
  int left = 0, top = 0;
};

// The view after an arrow: moved by (dx, dy) pixels at full size and kept
// on the picture. From the fitted view the move starts at the picture's
// middle.
LargePictureView PanLargePicture(int width, int height, const LargePictureView& view, int dx, int dy);

// Draws the picture lump as the view says into the 320 x 200 screen, over
// what the screen holds: with "Window & real palette" YES (and no texture
// view) inside its frame over colour 247, as DrawPicture frames a picture.
// The fitted view takes each screen pixel from the picture pixel at its
// centre; nothing is read outside the lump nor written outside the screen.
void DrawLargePicture(const uint8_t* lump, int32_t size, const LargePictureView& view, uint8_t* screen);

}  // namespace zeb
