#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/image/image_readers.h"
#include "zeb/ui/line_editor.h"
#include "zeb/platform/little_endian.h"

namespace zeb {

namespace {

constexpr int kBitmapWidth = 320;
constexpr int kBitmapHeight = 200;
constexpr int kChunkSize = 1024;
constexpr int kPaletteTrailer = 769;
constexpr int kDataStart = 128;

// Puts pixels into the bitmap row by row; rows of the image beyond the
// bitmap's 320 x 200 are dropped.
struct PixelSink {
  uint8_t* bitmap;
  int width;
  int column = 0;
  int row = 0;

  void Put(uint8_t value, int count) {
    if (width <= 0) return;
    if (count == 1) {  // most bytes of a busy picture are single pixels
      if (row >= kBitmapHeight) return;
      if (column < kBitmapWidth) bitmap[row * kBitmapWidth + column] = value;
      if (++column == width) {
        column = 0;
        ++row;
      }
      return;
    }
    while (count > 0) {
      if (row >= kBitmapHeight) return;
      int take = width - column < count ? width - column : count;
      if (column < kBitmapWidth) {
        int visible = column + take <= kBitmapWidth ? take : kBitmapWidth - column;
        std::memset(bitmap + row * kBitmapWidth + column, value, visible);
      }
      column += take;
      count -= take;
      if (column == width) {
        column = 0;
        ++row;
      }
    }
  }
};

}  // namespace

int ReadPcxFile(uint8_t* bitmap) {
  auto file = DosFile::Open(SelectedFileName, "rb+");
  if (!file) return -1;
  int64_t length = file->Length();
  uint8_t header[68];
  if (file->Read(header, sizeof header) != sizeof header) return -1;
  auto word = [&](int at) { return platform::LoadLe16(header + at); };
  PixelSink sink{bitmap, static_cast<uint16_t>(word(8) - word(4) + 1)};

  // The image data end where the 256-colour palette with its marker begins.
  const int64_t end = length - kPaletteTrailer;
  int64_t position = kDataStart;
  file->Seek(position);
  uint8_t localChunk[kChunkSize];
  uint8_t* chunk = CopyBuffer.size() >= kChunkSize ? CopyBuffer.data() : localChunk;
  int count = 0;
  int index = 0;
  auto readChunk = [&]() -> bool {
    if (position >= end) return false;
    int64_t want = position + kChunkSize + kPaletteTrailer <= length ? kChunkSize : end - position;
    count = static_cast<int>(file->Read(chunk, static_cast<size_t>(want)));
    index = 0;
    position += want;
    return count > 0;
  };
  while (readChunk()) {
    while (index < count) {
      uint8_t byte = chunk[index++];
      if (byte <= 0xC0) {
        sink.Put(byte, 1);
        continue;
      }
      if (index == count && !readChunk()) break;  // a run byte without its value
      sink.Put(chunk[index++], byte - 0xC0);
    }
  }
  return 0;
}

}  // namespace zeb
