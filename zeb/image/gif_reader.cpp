#include <cstring>
#include <memory>
#include <new>

#include "zeb/core/globals.h"
#include "zeb/image/image_readers.h"
#include "zeb/ui/line_editor.h"

namespace zeb {

namespace {

constexpr int kBitmapWidth = 320;
constexpr int kBitmapHeight = 200;
constexpr int kTableSize = 4096;

constexpr uint16_t kCodeMask[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

// State of one GIF read: the file, where the next pixel goes, the image size
// and the bit reader over the data sub-blocks.
struct GifReader {
  std::unique_ptr<DosFile> file;
  int column = 0;
  int row = 0;
  int imageWidth = 0;
  int imageHeight = 0;
  uint8_t block[257] = {};
  int blockLeft = 0;   // bytes of the current sub-block not yet taken
  int blockIndex = 0;  // next byte of the current sub-block
  uint32_t currentByte = 0;
  int bitsLeft = 0;    // bits of currentByte not yet taken
  uint8_t stack[kTableSize + 2] = {};
  uint8_t suffix[kTableSize] = {};
  uint16_t prefix[kTableSize] = {};
};

GifReader& Reader() {
  static GifReader reader;
  return reader;
}

// Next byte of the image data; the count byte of every sub-block is passed
// over (a count of 0 does not end the data). False when the file ends.
bool NextDataByte(GifReader& gif, uint8_t& value) {
  while (gif.blockLeft == 0) {
    uint8_t count;
    if (!gif.file->ReadU8(count)) return false;
    if (count > 0 && gif.file->Read(gif.block, count) != count) return false;
    gif.blockLeft = count;
    gif.blockIndex = 0;
  }
  value = gif.block[gif.blockIndex++];
  --gif.blockLeft;
  return true;
}

// One code of width bits, least significant bit first; -1 when the data end.
int NextCode(GifReader& gif, int width) {
  uint32_t code = 0;
  int have = 0;
  if (gif.bitsLeft > 0) {
    code = gif.currentByte;
    have = gif.bitsLeft;
  }
  while (have < width) {
    uint8_t byte;
    if (!NextDataByte(gif, byte)) return -1;
    code |= static_cast<uint32_t>(byte) << have;
    have += 8;
  }
  gif.bitsLeft = have - width;
  gif.currentByte = code >> width;
  return static_cast<int>(code & kCodeMask[width]);
}

// Collects decoded pixels into lines of lineWidth and hands each full line on.
class LineOutput {
 public:
  LineOutput(uint8_t* buffer, int lineWidth) : buffer_(buffer), lineWidth_(lineWidth) {}
  void Put(const uint8_t* pixels, int count) {
    if (lineWidth_ <= 0) return;
    while (count > 0) {
      int take = lineWidth_ - filled_ < count ? lineWidth_ - filled_ : count;
      std::memcpy(buffer_ + filled_, pixels, take);
      filled_ += take;
      pixels += take;
      count -= take;
      if (filled_ == lineWidth_) {
        PutGifLine(buffer_, filled_);
        filled_ = 0;
      }
    }
  }
  void Flush() {
    if (filled_ > 0) PutGifLine(buffer_, filled_);
    filled_ = 0;
  }

 private:
  uint8_t* buffer_;
  int lineWidth_;
  int filled_ = 0;
};

}  // namespace

int PutGifLine(const uint8_t* pixels, int count) {
  GifReader& gif = Reader();
  uint8_t* bitmap = WorkBufferA.size() >= kWorkBufferSize ? WorkBufferA.data() : nullptr;
  for (int i = 0; i < count; ++i) {
    if (gif.row >= gif.imageHeight) break;
    // The bitmap is 320 x 200; larger images are cut to it.
    if (bitmap != nullptr && gif.column < kBitmapWidth && gif.row < kBitmapHeight)
      bitmap[gif.row * kBitmapWidth + gif.column] = pixels[i];
    if (++gif.column >= gif.imageWidth) {
      gif.column = 0;
      ++gif.row;
    }
  }
  return 0;
}

int GifLzwDecode(int lineWidth) {
  GifReader& gif = Reader();
  uint8_t size;
  if (!gif.file->ReadU8(size)) return -1;
  if (size < 2 || size > 9) return -20;

  const int clearCode = 1 << size;
  const int endCode = clearCode + 1;
  const int firstFree = endCode + 1;
  int nextSlot = firstFree;
  int codeWidth = size + 1;
  int slotLimit = 1 << codeWidth;
  gif.blockLeft = 0;
  gif.bitsLeft = 0;
  int previousCode = 0;
  int firstCharacter = 0;

  std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[(lineWidth > 0 ? lineWidth : 0) + 1]);
  if (!line) return -10;
  LineOutput output(line.get(), lineWidth);

  for (;;) {
    int code = NextCode(gif, codeWidth);
    if (code < 0) return 0;  // data cut off: keep what was decoded
    if (code == endCode) break;
    if (code == clearCode) {
      codeWidth = size + 1;
      nextSlot = firstFree;
      slotLimit = 1 << codeWidth;
      do {
        code = NextCode(gif, codeWidth);
        if (code < 0) return 0;
      } while (code == clearCode);
      if (code == endCode) break;
      if (code >= nextSlot) code = 0;
      previousCode = code;
      firstCharacter = code;
      uint8_t pixel = static_cast<uint8_t>(code);
      output.Put(&pixel, 1);
      continue;
    }

    int depth = 0;
    int current = code;
    if (current >= nextSlot) {
      current = previousCode;
      gif.stack[depth++] = static_cast<uint8_t>(firstCharacter);
    }
    // Prefixes always name earlier slots, so the walk ends within the table.
    while (current >= firstFree && depth < kTableSize) {
      gif.stack[depth++] = gif.suffix[current];
      current = gif.prefix[current];
    }
    gif.stack[depth++] = static_cast<uint8_t>(current);
    if (nextSlot < slotLimit) {
      firstCharacter = current;
      gif.suffix[nextSlot] = static_cast<uint8_t>(firstCharacter);
      gif.prefix[nextSlot] = static_cast<uint16_t>(previousCode);
      ++nextSlot;
      previousCode = code;
    }
    if (nextSlot >= slotLimit && codeWidth < 12) {
      slotLimit <<= 1;
      ++codeWidth;
    }
    // The stack holds the string backwards.
    uint8_t forward[kTableSize + 2];
    for (int i = 0; i < depth; ++i) forward[i] = gif.stack[depth - 1 - i];
    output.Put(forward, depth);
  }
  output.Flush();
  return 0;
}

int ReadGifFile() {
  GifReader& gif = Reader();
  gif.column = 0;
  gif.row = 0;
  gif.file = DosFile::Open(SelectedFileName, "rb");
  if (!gif.file) return -1;
  int result = -1;
  // Signature, screen descriptor and a 256-colour table, then the separator;
  // anything else before the image (extensions) is passed over by looking
  // for the next ",".
  uint8_t header[782];
  if (gif.file->Read(header, sizeof header) == sizeof header) {
    uint8_t byte = header[781];
    bool found = byte == ',';
    while (!found && gif.file->ReadU8(byte)) found = byte == ',';
    uint8_t descriptor[9];
    if (found && gif.file->Read(descriptor, sizeof descriptor) == sizeof descriptor) {
      gif.imageWidth = descriptor[4] | descriptor[5] << 8;
      gif.imageHeight = descriptor[6] | descriptor[7] << 8;
      result = GifLzwDecode(gif.imageWidth);
    }
  }
  gif.file.reset();
  return result;
}

}  // namespace zeb
