#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/image/image_readers.h"
#include "zeb/platform/vga_size.h"
#include "zeb/ui/line_editor.h"
#include "zeb/platform/little_endian.h"

namespace zeb {

namespace {

constexpr int kBitmapWidth = platform::kVgaWidth;
constexpr int kBitmapHeight = platform::kVgaHeight;
constexpr int kChunkSize = 1024;
constexpr int kPaletteTrailer = 769;
constexpr int kDataStart = 128;
constexpr uint8_t kPaletteMarker = 0x0C;

// Puts pixels into the bitmap line by line. A line of the file holds
// lineLength bytes, of which the first visibleWidth are stored: the rest is
// the padding of the line (writers pad to even lengths most often) or lies
// beyond the bitmap's 320 columns. Rows below its 200 are dropped. Runs go
// on into the next line.
struct PixelSink {
  uint8_t* bitmap;
  int visibleWidth;
  int lineLength;
  int column = 0;
  int row = 0;

  void Put(uint8_t value, int count) {
    if (lineLength <= 0) return;
    if (count == 1) {  // most bytes of a busy picture are single pixels
      if (row >= kBitmapHeight) return;
      if (column < visibleWidth) bitmap[row * kBitmapWidth + column] = value;
      if (++column == lineLength) {
        column = 0;
        ++row;
      }
      return;
    }
    while (count > 0) {
      if (row >= kBitmapHeight) return;
      int take = lineLength - column < count ? lineLength - column : count;
      if (column < visibleWidth) {
        int visible = column + take <= visibleWidth ? take : visibleWidth - column;
        std::memset(bitmap + row * kBitmapWidth + column, value, visible);
      }
      column += take;
      count -= take;
      if (column == lineLength) {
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
  if (length < 0) return -1;
  uint8_t header[68];
  if (file->Read(header, sizeof header) != sizeof header) return -1;
  auto word = [&](int at) { return platform::LoadLe16(header + at); };
  const int width = static_cast<uint16_t>(word(8) - word(4) + 1);
  // The bytes-per-line field, unless it is too short for the picture.
  const int bytesPerLine = word(66);
  PixelSink sink{bitmap, width < kBitmapWidth ? width : kBitmapWidth, bytesPerLine > width ? bytesPerLine : width};

  // The image data end where the 256-colour palette begins: the last 769
  // bytes, when they start with its marker. A file without one is data to
  // its end.
  int64_t end = length;
  uint8_t marker = 0;
  if (length - kPaletteTrailer >= kDataStart && file->ReadAt(length - kPaletteTrailer, &marker, 1) == 1 &&
      marker == kPaletteMarker)
    end = length - kPaletteTrailer;
  int64_t position = kDataStart;
  file->Seek(position);
  uint8_t localChunk[kChunkSize];
  uint8_t* chunk = CopyBuffer.size() >= kChunkSize ? CopyBuffer.data() : localChunk;
  int count = 0;
  int index = 0;
  auto readChunk = [&]() -> bool {
    if (position >= end) return false;
    int64_t want = end - position < kChunkSize ? end - position : kChunkSize;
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
