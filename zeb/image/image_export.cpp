#include "zeb/image/image_export.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/image/gif_writer.h"
#include "zeb/image/png_writer.h"
#include "zeb/image/wad_palette.h"
#include "zeb/ui/line_editor.h"
#include "zeb/view/palettes.h"
#include "zeb/platform/little_endian.h"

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

bool WriteGif(const char* name, const PixelRows& rows, int width, int height) {
  // BlackPalette serves as scratch for the scaled table and is black again after.
  for (int i = 0; i < 768; ++i) BlackPalette[i] = Scaled(DoomPalette[i]);
  const int created = GifCreate(width, height, 256, BlackPalette, 0, name);
  bool written = created == 0;
  if (created == 0) {
    written = GifWriteRows(rows, width, height, 0, 0, false, 0, nullptr) == 0;
    written = GifClose() == 0 && written;
  }
  std::memset(BlackPalette, 0, sizeof BlackPalette);
  // A file that was created but not completely written is removed; one
  // that could not be created is not touched.
  if (!written && (created == 0 || created == kGifHeaderNotWritten)) platform::DosDelete(name);
  return written;
}

bool WritePcx(const char* name, const PixelRows& rows, int width, int height) {
  auto file = DosFile::Open(name, "wb+");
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
    // Pixels beyond the rows are written as 0.
    const uint8_t* row = y < rows.height ? rows.Row(y) : nullptr;
    if (row == nullptr || columns > rows.width) {
      padded.assign(static_cast<size_t>(columns), 0);
      if (row != nullptr) std::memcpy(padded.data(), row, static_cast<size_t>(rows.width));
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
  if (!written) platform::DosDelete(name);
  return written;
}

// In the open WAD's palette (WadPalette), 247 transparent in a picture.
bool WritePngImage(const char* name, const ImageToWrite& image) {
  const Palette8 palette = WadPalette();
  PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.palette = palette.data();
  picture.isPicture = image.isPicture;
  picture.left = image.left;
  picture.top = image.top;
  picture.stride = image.rows.stride;
  // The encoder reads whole rows: a source smaller than the image is
  // widened with 0, as the other formats write it.
  if (image.rows.width >= image.width && image.rows.height >= image.height)
    return WritePngFile(name, image.rows.pixels, picture);
  IndexedBitmap whole(image.width, image.height, 0);
  for (int y = 0; y < std::min(whole.height, image.rows.height); ++y)
    std::memcpy(whole.Row(y), image.rows.Row(y), static_cast<size_t>(std::min(whole.width, image.rows.width)));
  picture.stride = whole.width;
  return WritePngFile(name, whole.pixels.data(), picture);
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

bool WriteImage(const char* name, const ImageToWrite& image) {
  const ImageFormat format = ImageFormatForName(name);
  // A PNG marks 247 transparent instead.
  if (format == ImageFormat::kPng) return WritePngImage(name, image);
  // The area the picture leaves uncovered is 247; cyan shows it in the file.
  SetBackground(63, 63);
  const bool written = format == ImageFormat::kGif ? WriteGif(name, image.rows, image.width, image.height)
                                                   : WritePcx(name, image.rows, image.width, image.height);
  uint8_t background = Settings[kWindowAndRealPalette] == 2 ? 63 : 0;
  SetBackground(background, background);
  return written;
}

bool WriteImageFile(int width, int height) {
  return WriteImage(FirstFieldText,
                    {WorkBufferRows(), width, height, GraphicKind == 1, PictureXOffset, PictureYOffset});
}

bool WriteGifFile(int width, int height) { return WriteGif(FirstFieldText, WorkBufferRows(), width, height); }

bool WritePcxFile(int width, int height, const uint8_t* bitmap) {
  return WritePcx(FirstFieldText, PixelRows{bitmap, 320, 320, 200}, width, height);
}

}  // namespace zeb
