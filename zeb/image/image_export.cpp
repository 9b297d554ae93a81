#include "zeb/image/image_export.h"

#include <cstring>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/image/gif_writer.h"
#include "zeb/image/png_writer.h"
#include "zeb/image/wad_palette.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/little_endian.h"
#include "zeb/ui/line_editor.h"

namespace zeb {

namespace {

constexpr int kBackground = 247;
constexpr int kMaxRun = 63;
constexpr int kGifHeaderNotWritten = -3;  // GifCreate: the file was created, then closed

// The DAC's 6-bit components as the 8-bit values the files carry.
uint8_t Scaled(uint8_t value) { return static_cast<uint8_t>(value * 4 + 3); }

void SetBackground(uint8_t green, uint8_t blue) {
  DoomPalette[kBackground * 3] = 0;
  DoomPalette[kBackground * 3 + 1] = green;
  DoomPalette[kBackground * 3 + 2] = blue;
}

}  // namespace

ImageFormat ImageFormatForName(const char* name) {
  if (IsPngName(name)) return ImageFormat::kPng;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c != '.') continue;
    const char next = c[1];
    if (next == 'g' || next == 'G') return ImageFormat::kGif;
    if (next == 'p' || next == 'P') return ImageFormat::kPcx;
  }
  switch (Settings[kPrimaryGraphicFormat]) {
    case 2: return ImageFormat::kPcx;
    case 3: return ImageFormat::kPng;
    default: return ImageFormat::kGif;
  }
}

namespace {

// WorkBufferA to the file named by FirstFieldText, with the offsets of the
// current picture (GraphicKind 1), in the open WAD's palette.
bool WritePngExport(int width, int height) {
  const Palette8 palette = WadPalette();
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.palette = palette.data();
  picture.isPicture = GraphicKind == 1;
  picture.left = PictureXOffset;
  picture.top = PictureYOffset;
  return WritePngFile(FirstFieldText, WorkBufferA.data(), picture);
}

}  // namespace

bool WriteImageFile(int width, int height) {
  const ImageFormat format = ImageFormatForName(FirstFieldText);
  // A PNG marks 247 transparent instead.
  if (format == ImageFormat::kPng) return WritePngExport(width, height);
  // The area the picture leaves uncovered is 247; cyan shows it in the file.
  SetBackground(63, 63);
  const bool written = format == ImageFormat::kGif ? WriteGifFile(width, height)
                                                   : WritePcxFile(width, height, WorkBufferA.data());
  uint8_t background = Settings[kWindowAndRealPalette] == 2 ? 63 : 0;
  SetBackground(background, background);
  return written;
}

bool WriteGifFile(int width, int height) {
  // BlackPalette serves as scratch for the scaled table and is black again after.
  for (int i = 0; i < 768; ++i) BlackPalette[i] = Scaled(DoomPalette[i]);
  const int created = GifCreate(width, height, 256, BlackPalette, 0, FirstFieldText);
  bool written = created == 0;
  if (created == 0) {
    written = GifWriteImage(width, height, 0, 0, false, 0, nullptr) == 0;
    written = GifClose() == 0 && written;
  }
  std::memset(BlackPalette, 0, sizeof BlackPalette);
  // A file that was created but not completely written is removed; one
  // that could not be created is not touched.
  if (!written && (created == 0 || created == kGifHeaderNotWritten)) platform::DosDelete(FirstFieldText);
  return written;
}

bool WritePcxFile(int width, int height, const uint8_t* bitmap) {
  auto file = DosFile::Open(FirstFieldText, "wb+");
  if (!file) return false;
  uint8_t header[128] = {};
  auto word = [&](int at, int value) { platform::StoreLe16(header + at, static_cast<uint32_t>(value)); };
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  word(8, width - 1);
  word(10, height - 1);
  word(12, width);
  word(14, height);
  header[65] = 1;
  word(66, width);
  bool written = file->Write(header, sizeof header) == sizeof header;

  const int columns = width > 0 ? width : 0;
  std::vector<uint8_t> encoded(static_cast<size_t>(columns) * 2);
  std::vector<uint8_t> padded;
  for (int y = 0; y < height && written; ++y) {
    // Pixels beyond the 320 x 200 bitmap are written as 0.
    const uint8_t* row = bitmap + (y < 200 ? y * 320 : 0);
    if (y >= 200 || columns > 320) {
      padded.assign(static_cast<size_t>(columns), 0);
      if (y < 200) std::memcpy(padded.data(), row, 320);
      row = padded.data();
    }
    uint8_t* out = encoded.data();
    int x = 0;
    while (x < columns) {
      const uint8_t value = row[x];
      const int limit = columns - x < kMaxRun ? columns : x + kMaxRun;
      int end = x + 1;
      while (end < limit && row[end] == value) ++end;
      const int run = end - x;
      // Written without a branch on the value: in a busy picture whether
      // a pixel needs the run byte is not predictable.
      const int counted = (run > 1) | (value >= 0xC0);
      out[0] = static_cast<uint8_t>(0xC0 + run);
      out[counted] = value;
      out += 1 + counted;
      x = end;
    }
    const size_t bytes = static_cast<size_t>(out - encoded.data());
    written = file->Write(encoded.data(), bytes) == bytes;
  }

  uint8_t trailer[769];
  trailer[0] = 12;
  for (int i = 0; i < 768; ++i) trailer[1 + i] = Scaled(DoomPalette[i]);
  written = written && file->Write(trailer, sizeof trailer) == sizeof trailer;
  written = file->Flush() && written;
  written = file->Close() && written;
  if (!written) platform::DosDelete(FirstFieldText);
  return written;
}

}  // namespace zeb
