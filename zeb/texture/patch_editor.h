// The texture patch editor: a new texture built from PNAMES patches placed
// with the cursor keys over a preview, then handed to the texture writer;
// or an existing texture loaded with its patches, changed and saved in its
// place.
#pragma once

#include <cstdint>
#include <vector>

#include "zeb/core/wad_directory.h"

namespace zeb {

constexpr int kMostPatches = 64;
constexpr int32_t kMostPlacedBytes = 64000;
constexpr int kMostTextureWidth = 256;
constexpr int kMostTextureHeight = 128;
// The editor's transparent colour.
constexpr uint8_t kTransparent = 247;

struct PatchPlacement {
  int16_t pname = 0;  // index into PNamesTable
  int16_t x = 0;
  int16_t y = 0;
  // The patch record's last two fields: 1 and 0 for a placement made here,
  // as found for one loaded with an existing texture.
  uint16_t stepDir = 1;
  uint16_t colormap = 0;
};

// The chosen patch resources (directory indices, in directory order).
extern std::vector<int> SelectedPatches;
extern PatchPlacement PlacedPatches[kMostPatches];
extern int16_t PlacedCount;
extern int32_t PlacedBytes;
// The texture record's field behind its size: 0 for a new texture, as found
// for an existing one.
extern uint32_t NewTextureColumnDirectory;

// F2 in the texture directory.
void EditNewTexture();
// E in the texture directory: the highlighted texture in the editor with
// its size, patches and positions; the list holds the placements, which
// M moves and "-" removes. Saved under its name, it takes the old one's
// place in the output's texture resource.
void EditExistingTexture();
void DrawPatchPanel();

// Lays the image in WorkBufferB (320 x 200) onto dest: its pixel (i, j) goes
// to (x0 + dx + i, y0 + dy + j) unless it is colour 247 or falls left of x0,
// above y0, right of x1 or below y1.
void OverlayPatch(uint8_t* dest, int16_t x0, int16_t y0, int16_t dx, int16_t dy, int16_t width, int16_t height,
                  int16_t x1, int16_t y1);
// Teletype text on the graphics screen from the BIOS cursor at column - 1,
// row - 1 (column and row count from 1).
void GraphicsText(int column, int row, uint8_t colour, const char* text);
// SPACE: the patch under the cursor positioned on the graphics screen and,
// after RET, laid onto the canvas and added to PlacedPatches.
void PlacePatch();
// The patch of a directory entry drawn into WorkBufferB and moved over the
// canvas with the cursor keys from (x, y): true after RET with (x, y) where
// it was left, false after ESC. The graphics screen is left either way.
bool PositionPatch(const WadDirEntry& entry, int& x, int& y);
// The canvas (WorkBufferA) composed afresh: the frame and every placement in
// drawing order but the one numbered skip (-1: none).
void ComposeCanvas(int skip = -1);

}  // namespace zeb
