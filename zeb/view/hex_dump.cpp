/*
 * Shows the bytes of the directory entry under the list cursor as a hex and character dump on the
 * text screen, paging with the cursor keys until Escape. HexDump draws the frame once and then
 * redraws only the page through DrawHexPage when a key moves the view; HexViewOffset carries the
 * page's first offset from the key loop to the drawer. Leaving redraws the directory screen and
 * its list.
 */
#include "zeb/view/hex_dump.h"

#include <cstring>
#include <string>

#include "zeb/core/globals.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"
#include "zeb/view/viewers.h"

namespace zeb {

int32_t HexViewOffset = 0;

namespace {

constexpr int kPageLines = 19;
constexpr int kPageBytes = kPageLines * 16;  // 304
// One line more than the 304 shown; the key tests also measure the page by it.
constexpr int kPageRead = 320;
constexpr int kPageStep = 288;               // PgUp/PgDn keep one line
constexpr int kFirstRow = 4;
constexpr int kBlue = 1, kBlack = 0, kWhite = 15;

const std::string kBlank76(76, ' ');

// Sizes and positions are worked out in 64 bits: a record may claim up to
// 2^31 - 1 bytes, and a page past that must not wrap around.
int64_t CurrentSize() { return ResourceDirectory[CurrentEntry].size; }

void DrawFrame() {
  const WadDirEntry& entry = ResourceDirectory[CurrentEntry];
  PutText(0, 0, kBlue, kWhite, ("\332" + std::string(78, '\304') + "\277").c_str());
  std::string title = "\263 Hex dump";
  title.resize(79, ' ');
  PutText(0, 1, kBlue, kWhite, (title + "\263").c_str());
  PutText(58, 1, kBlue, kWhite, entry.name);
  PutSize(66, 1, kBlue, kWhite, entry.size);
  PutText(73, 1, kBlue, kWhite, "bytes");
  for (int row = 2; row <= 23; ++row) {
    PutText(0, row, kBlue, kWhite, "\263 ");
    PutText(2, row, kBlack, kWhite, kBlank76.c_str());
    PutText(78, row, kBlue, kWhite, " \263");
  }
  PutText(0, 24, kBlue, kWhite, ("\300" + std::string(78, '\304') + "\331").c_str());
  PutText(3, 3, kBlack, kWhite, "Offset  Hex                                              Ascii");
  PutText(1, 1, kBlue, kBlue, " ");
}

}  // namespace

void DrawHexPage() {
  const WadDirEntry& entry = ResourceDirectory[CurrentEntry];
  const int64_t size = entry.size;
  const int64_t offset = HexViewOffset;
  uint8_t local[kPageRead];
  // CopyBuffer is used when it holds at least 320 bytes, otherwise a stack array. The page is
  // zeroed first, so a failed read shows zeros.
  uint8_t* page = CopyBuffer.size() >= kPageRead ? CopyBuffer.data() : local;
  std::memset(page, 0, kPageRead);
  // Only the resource's own bytes are read; the page never shows others.
  int64_t left = size - offset;
  // For example, a 100-byte resource at offset 0 reads 100 bytes; at or past the size nothing is
  // read.
  size_t want = left <= 0 ? 0 : static_cast<size_t>(left < kPageRead ? left : kPageRead);
  if (want > 0 && OpenWad->Seek(static_cast<int64_t>(entry.offset) + offset)) OpenWad->Read(page, want);

  platform::Machine& pc = platform::Pc();
  for (int p = 0; p < kPageBytes; ++p) {
    if (offset + p >= size) break;
    const int row = p / 16 + kFirstRow;
    const int k = p % 16;
    // Each line is blanked and given its offset only when its first byte comes, so lines past the
    // resource's end are not redrawn.
    if (k == 0) {
      PutText(2, row, kBlack, kWhite, kBlank76.c_str());
      PutSize(3, row, kBlack, kWhite, static_cast<int32_t>(offset + p));
    }
    if (page[p] == 0)
      PutText(11 + 3 * k, row, kBlack, kWhite, "00");
    else
      PutHexByte(11 + 3 * k, row, kBlack, kWhite, page[p]);
    // Only bytes above 0x20 go into the character column; the others keep the blank.
    if (page[p] > 0x20) pc.TextChar(60 + k, row) = page[p];
  }
}

void HexDump() {
  HexViewOffset = 0;
  CurrentEntry = ListTop + CursorRow - 2;
  // An entry outside the directory, or no open file, returns before drawing anything.
  if (CurrentEntry < 0 || CurrentEntry >= static_cast<int>(ResourceDirectory.size()) || !OpenWad) return;
  const int64_t size = CurrentSize();
  DrawFrame();
  DrawHexPage();
  // Rounds up to whole lines: size 100 gives 112, size 0 gives 0.
  const int64_t end = (size + 15) / 16 * 16;
  int64_t offset = 0;

  for (;;) {
    ParkCursor();
    uint8_t key = platform::Pc().ReadKey();
    if (key == 27) break;
    bool moved = false;
    switch (key) {
      case 'H':  // Up
        if (offset > 0) {
          offset -= 16;
          moved = true;
        }
        break;
      case 'P':  // Down
        // For example, with end 320, Down at offset 0 passes (320 <= 320) and goes to 16, where 16
        // + 304 = 320 stays. A second press fails, since 336 > 320.
        if (offset + kPageRead <= end) {
          offset += 16;
          if (offset + kPageBytes > end) offset = end - kPageBytes;
          moved = true;
        }
        break;
      case 'G':  // Home
        if (offset > 0) {
          offset = 0;
          moved = true;
        }
        break;
      case 'O':  // End
        if (offset + kPageRead < end) {
          offset = end - kPageBytes;
          if (offset < 0) offset = 0;
          moved = true;
        }
        break;
      case 'Q':  // PgDn
        // Steps 288 bytes, so one line of the old page stays, then clamps like End.
        if (offset + kPageRead < end) {
          offset += kPageStep;
          if (offset + kPageBytes > end) offset = end - kPageBytes;
          if (offset < 0) offset = 0;
          moved = true;
        }
        break;
      case 'I':  // PgUp
        if (offset > 0) {
          offset -= kPageStep;
          if (offset < 0) offset = 0;
          moved = true;
        }
        break;
      default:
        break;
    }
    // Keys that do not change the view leave the page alone.
    if (moved) {
      HexViewOffset = static_cast<int32_t>(offset);
      DrawHexPage();
    }
  }
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
