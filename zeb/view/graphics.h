// The game's picture and flat formats drawn into 320 x 200 buffers, and the
// switches between the text screen and the graphics screen.
#pragma once

#include <cstdint>

namespace zeb {

constexpr int kCentre = -1000;  // x0 of DrawPicture: centre the picture

// Draws the picture (or, with GraphicKind 2, the flat) whose first byte is at
// offset in OpenWad into dest (320-byte rows, 320 x 200). The picture's top
// left goes to (x0 + dx, y0 + dy); (x0, y0) to (x1, y1), inclusive, clips.
// Nothing is read outside the lump nor written outside the buffer.
void DrawPicture(int32_t offset, int16_t x0, int16_t y0, int16_t dx, int16_t dy, int16_t x1, int16_t y1,
                 uint8_t* dest);
// The same with the lump's size given instead of looked up in the directory.
void DrawPicture(int32_t offset, int32_t size, int16_t x0, int16_t y0, int16_t dx, int16_t dy, int16_t x1,
                 int16_t y1, uint8_t* dest);
// Draws a picture held in memory; the drawer behind both calls above.
void DrawPictureData(const uint8_t* lump, int32_t size, int16_t x0, int16_t y0, int16_t dx, int16_t dy,
                     int16_t x1, int16_t y1, uint8_t* dest);
// A white frame one pixel around the w x h rectangle at (x, y) and, with
// "Window & real palette" YES, the rectangle filled with colour 247.
void DrawPictureFrame(uint8_t* dest, int16_t x, int16_t y, int16_t w, int16_t h);

void EnterGraphicsMode();
void LeaveGraphicsMode();
// DoomPalette or HereticPalette, as "Palette choice" says.
void LoadGamePalette();
// Copies count 16-bit words upwards.
void CopyWords(const void* source, void* dest, int count);

}  // namespace zeb
