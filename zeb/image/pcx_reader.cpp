#include <algorithm>
#include <cstddef>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/image/image_readers.h"
#include "zeb/ui/line_editor.h"
#include "zeb/platform/little_endian.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

constexpr int kChunkSize = 1024;
constexpr int kPaletteTrailer = 769;
constexpr int kDataStart = 128;
constexpr uint8_t kPaletteMarker = 0x0C;

// Puts pixels into the bitmap line by line. A line of the file holds
// lineLength bytes, of which the first visibleWidth are stored: the rest is
// the padding of the line (writers pad to even lengths most often) or lies
// beyond the bitmap's columns. Rows below the bitmap are dropped, unless it
// grows (a bitmap of the file's own size takes rows the header did not
// count, as the 320 x 200 one does). Runs go on into the next line.
struct PixelSink {
  uint8_t* bitmap;
  int stride;
  int rows;
  int visibleWidth;
  int lineLength;
  IndexedBitmap* growing = nullptr;
  int column = 0;
  int row = 0;

  // Whether the row being filled is in the bitmap.
  bool RowInside() {
    if (row < rows) return true;
    if (growing == nullptr || row >= kMaxPictureSide) return false;
    // Rows come one at a time: the bitmap grows to take the next.
    growing->height = row + 1;
    growing->pixels.resize(static_cast<size_t>(growing->width) * growing->height, kTransparentIndex);
    bitmap = growing->pixels.data();
    rows = growing->height;
    return true;
  }

  void Put(uint8_t value, int count) {
    if (lineLength <= 0) return;
    if (count == 1) {  // most bytes of a busy picture are single pixels
      if (!RowInside()) return;
      if (column < visibleWidth) bitmap[static_cast<ptrdiff_t>(row) * stride + column] = value;
      if (++column == lineLength) {
        column = 0;
        ++row;
      }
      return;
    }
    while (count > 0) {
      if (!RowInside()) return;
      int take = lineLength - column < count ? lineLength - column : count;
      if (column < visibleWidth) {
        int visible = column + take <= visibleWidth ? take : visibleWidth - column;
        std::memset(bitmap + static_cast<ptrdiff_t>(row) * stride + column, value, visible);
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

// Decodes the named PCX into sink's bitmap: whole says to make it of the
// file's own size first.
int ReadPcx(const char* name, PixelSink sink, IndexedBitmap* whole) {
  auto file = DosFile::Open(name, "rb+");
  if (!file) return -1;
  int64_t length = file->Length();
  uint8_t header[68];
  if (file->Read(header, sizeof header) != sizeof header) return -1;
  auto word = [&](int at) { return platform::LoadLe16(header + at); };
  const int width = static_cast<uint16_t>(word(8) - word(4) + 1);
  const int height = static_cast<uint16_t>(word(10) - word(6) + 1);
  if (whole != nullptr) {
    *whole = IndexedBitmap(std::min(width, kMaxPictureSide), std::min(height, kMaxPictureSide), kTransparentIndex);
    // A header of no rows still gives the columns their place.
    if (whole->height == 0 && width > 0) whole->width = std::min(width, kMaxPictureSide);
    sink = PixelSink{whole->pixels.data(), whole->width, whole->height, whole->width, 0, whole};
  }
  // The bytes-per-line field, unless it is too short for the picture.
  const int bytesPerLine = word(66);
  sink.visibleWidth = std::min(width, sink.visibleWidth);
  sink.lineLength = bytesPerLine > width ? bytesPerLine : width;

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

}  // namespace

int ReadPcxFile(uint8_t* bitmap) {
  // The 320 x 200 bitmap.
  return ReadPcx(SelectedFileName, PixelSink{bitmap, 320, 200, 320, 0}, nullptr);
}

int ReadPcxImage(const char* name, IndexedBitmap& bitmap) {
  const int result = ReadPcx(name, PixelSink{nullptr, 0, 0, 0, 0}, &bitmap);
  if (result < 0) bitmap = IndexedBitmap();
  return result;
}

}  // namespace zeb
