// Placing one patch: the patch follows the cursor keys over the canvas on
// the graphics screen until RET lays it down or ESC drops it; and the canvas
// composed from the placements.
#include <algorithm>
#include <cstring>
#include <string>

#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/graphics_teletype.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/patch_editor.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"
#include "zeb/view/graphics.h"

namespace zeb {

namespace {

constexpr int kEscape = 27, kReturn = 13;
constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81;
constexpr uint8_t kRed = 4;
// The canvas rows that can hold the texture and its frame (30 to 174).
constexpr int kCanvasStart = 9600, kCanvasWords = 23168;

int16_t CanvasX0() { return static_cast<int16_t>((320 - NewTextureWidth) / 2); }
int16_t CanvasY0() { return static_cast<int16_t>((200 - NewTextureHeight) / 2); }

void ShowScene(int x, int y, int width, int height) {
  auto& pc = platform::Pc();
  CopyWords(WorkBufferA.data() + kCanvasStart, pc.vgaMemory + kCanvasStart, kCanvasWords);
  const int16_t x0 = CanvasX0(), y0 = CanvasY0();
  OverlayPatch(pc.vgaMemory, x0, y0, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
               static_cast<int16_t>(height), static_cast<int16_t>(x0 + NewTextureWidth - 1),
               static_cast<int16_t>(y0 + NewTextureHeight - 1));
}

// The PNAMES index of a resource's name, matched without regard to case as
// the PNAMES reader matches names; -1 when none.
int PNameIndexOf(const WadDirEntry& entry) {
  for (int p = 0; p < PNameCount; ++p)
    if (NamePrefixEquals(PNamesTable[static_cast<size_t>(p)].name, entry.name, 8)) return p;
  return -1;
}

}  // namespace

void OverlayPatch(uint8_t* dest, int16_t x0, int16_t y0, int16_t dx, int16_t dy, int16_t width, int16_t height,
                  int16_t x1, int16_t y1) {
  const uint8_t* patch = WorkBufferB.data();
  for (int i = 0; i < width; ++i) {
    const int sx = x0 + dx + i;
    if (sx > x1) break;
    for (int j = 0; j < height; ++j) {
      const int sy = y0 + dy + j;
      if (sy > y1) break;
      // Outside its buffer the patch is transparent.
      if (i >= 320 || j >= 200) continue;
      const uint8_t p = patch[j * 320 + i];
      if (sx >= x0 && sy >= y0 && p != kTransparent && sx >= 0 && sx < 320 && sy >= 0 && sy < 200)
        dest[sy * 320 + sx] = p;
    }
  }
}

void GraphicsText(int column, int row, uint8_t colour, const char* text) {
  auto& pc = platform::Pc();
  pc.SetCursor(column - 1, row - 1);
  for (const char* c = text; *c; ++c) platform::GraphicsTeletype(pc, static_cast<uint8_t>(*c), colour);
}

bool PositionPatch(const WadDirEntry& entry, int& x, int& y) {
  auto& pc = platform::Pc();
  std::memset(WorkBufferB.data(), kTransparent, WorkBufferB.size());
  EnterGraphicsMode();
  LoadGamePalette();
  DrawPicture(entry.offset, entry.size, 0, 0, 0, 0, 320, 200, WorkBufferB.data());
  const int width = PictureSizeX, height = PictureSizeY;
  ShowScene(x, y, width, height);
  GraphicsText(6, 1, kRed, "ARROWS-Move  RET-Ok  ESC-Abort");
  for (;;) {
    // Waiting for the next key stands for polling: nothing changes between keys.
    const int code = pc.ReadKey();
    if (code == kEscape) {
      LeaveGraphicsMode();
      DrawDirectoryScreen();
      return false;
    }
    if (code == kReturn) break;
    if (code == 0) continue;
    switch (code) {
      case kHome: x = 0, y = 0; break;
      case kPageUp: x = NewTextureWidth - width, y = 0; break;
      case kEnd: x = 0, y = NewTextureHeight - height; break;
      case kPageDown: x = NewTextureWidth - width, y = NewTextureHeight - height; break;
      case kUp: --y; break;
      case kDown: ++y; break;
      case kLeft: --x; break;
      case kRight: ++x; break;
      default: break;
    }
    // The position stays in the 16 bits a placement holds.
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    ShowScene(x, y, width, height);
    GraphicsText(14, 24, kRed, "X,Y [    ,    ] ");
    GraphicsText(19, 24, kRed, std::to_string(x).c_str());
    GraphicsText(24, 24, kRed, std::to_string(y).c_str());
  }
  LeaveGraphicsMode();
  DrawDirectoryScreen();
  return true;
}

void PlacePatch() {
  const int current = ListTop + CursorRow - 2;
  if (current < 0 || current >= static_cast<int>(SelectedPatches.size())) return;
  if (PlacedCount + 1 > kMostPatches) {
    ShowMessage(message::kTooManyPatches);
    return;
  }
  const WadDirEntry entry = ResourceDirectory[static_cast<size_t>(SelectedPatches[static_cast<size_t>(current)])];
  if (static_cast<int64_t>(entry.size) + PlacedBytes > kMostPlacedBytes) {
    ShowMessage(message::kTooManyBytes);
    return;
  }
  const int pname = PNameIndexOf(entry);
  if (pname < 0) return;

  // The patch's size as its picture header, read by the classification
  // when the panel was drawn, gives it.
  const int16_t width = PictureSizeX, height = PictureSizeY;
  int x = 0, y = 0;
  if (!PositionPatch(entry, x, y)) return;
  // WorkBufferB still holds the patch as positioned.
  const int16_t x0 = CanvasX0(), y0 = CanvasY0();
  OverlayPatch(WorkBufferA.data(), x0, y0, static_cast<int16_t>(x), static_cast<int16_t>(y), width, height,
               static_cast<int16_t>(x0 + NewTextureWidth - 1), static_cast<int16_t>(y0 + NewTextureHeight - 1));
  PlacedPatches[PlacedCount++] = {static_cast<int16_t>(pname), static_cast<int16_t>(x), static_cast<int16_t>(y)};
  PlacedBytes += entry.size;
}

void ComposeCanvas(int skip) {
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 0);
  const int16_t x0 = CanvasX0(), y0 = CanvasY0();
  DrawPictureFrame(WorkBufferA.data(), x0, y0, NewTextureWidth, NewTextureHeight);
  // Patches are pictures whatever the entry under the cursor was taken for.
  const int16_t kind = GraphicKind;
  GraphicKind = 1;
  for (int k = 0; k < PlacedCount; ++k) {
    const int pname = PlacedPatches[k].pname;
    if (k == skip || pname < 0 || pname >= PNameCount) continue;
    const int resource = PNamesTable[static_cast<size_t>(pname)].resource;
    if (resource < 0 || resource >= EntryCount) continue;
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(resource)];
    uint8_t header[4] = {};
    OpenWad->ReadAt(entry.offset, header, entry.size >= 4 ? 4 : 0);
    std::memset(WorkBufferB.data(), kTransparent, WorkBufferB.size());
    DrawPicture(entry.offset, entry.size, 0, 0, 0, 0, 320, 200, WorkBufferB.data());
    OverlayPatch(WorkBufferA.data(), x0, y0, PlacedPatches[k].x, PlacedPatches[k].y,
                 static_cast<int16_t>(platform::LoadLe16(header)), static_cast<int16_t>(platform::LoadLe16(header + 2)),
                 static_cast<int16_t>(x0 + NewTextureWidth - 1), static_cast<int16_t>(y0 + NewTextureHeight - 1));
  }
  GraphicKind = kind;
}

}  // namespace zeb
