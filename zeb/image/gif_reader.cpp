#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/image/image_readers.h"
#include "zeb/ui/line_editor.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

constexpr int kTableSize = 4096;

// The four passes of an interlaced image (GIF89a, appendix E) and, last,
// the order of a plain one: first row and step of each.
constexpr int kPassFirstRow[5] = {0, 4, 2, 1, 0};
constexpr int kPassRowStep[5] = {8, 8, 4, 2, 1};
constexpr int kLastPass = 4;
constexpr uint8_t kInterlaced = 0x40;
constexpr uint8_t kExtensionIntroducer = '!';
constexpr uint8_t kImageSeparator = ',';

constexpr uint16_t kCodeMask[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

// State of one GIF read: the file, where the next pixel goes and the image
// size, the data of the sub-blocks and the string table.
struct GifReader {
  std::unique_ptr<DosFile> file;
  int column = 0;
  int row = 0;
  int imageWidth = 0;
  int imageHeight = 0;
  int pass = kLastPass;  // of an interlaced image; the last pass is every row in order
  // Where the pixels go, cut to its size.
  uint8_t* target = nullptr;
  int targetStride = 0, targetWidth = 0, targetHeight = 0;
  uint8_t stack[kTableSize + 2] = {};
  uint8_t suffix[kTableSize] = {};
  uint16_t prefix[kTableSize] = {};
  uint16_t length[kTableSize] = {};  // pixels of each code's string
};

GifReader& Reader() {
  static GifReader reader;
  return reader;
}

// Passes over the label and the sub-blocks of an extension whose
// introducer was read; false when the file ends inside it.
bool SkipExtension(DosFile& file) {
  uint8_t label, count;
  if (!file.ReadU8(label)) return false;
  while (file.ReadU8(count)) {
    if (count == 0) return true;
    if (!file.Seek(count, SEEK_CUR)) return false;
  }
  return false;
}

// The image data: the bytes of every complete sub-block up to the end of the
// file (a count of 0 does not end the data; a block cut short is lost, as a
// failed read of it would lose it).
// The buffer is kept from read to read, so that its pages stay mapped; one
// that an unusually large file grew is given back.
const std::vector<uint8_t>& ReadDataBlocks(DosFile& file) {
  static std::vector<uint8_t> data;
  constexpr size_t kKept = 1 << 20;
  if (data.capacity() > kKept) std::vector<uint8_t>().swap(data);
  data.clear();
  int64_t rest = file.Length() - file.Tell();
  if (rest > 0 && static_cast<uint64_t>(rest) > data.capacity()) data.reserve(static_cast<size_t>(rest));
  uint8_t count;
  while (file.ReadU8(count)) {
    size_t at = data.size();
    data.resize(at + count);
    if (file.Read(data.data() + at, count) != count) {
      data.resize(at);
      break;
    }
  }
  return data;
}

// Codes least significant bit first from the data bytes.
class CodeReader {
 public:
  explicit CodeReader(const std::vector<uint8_t>& data) : data_(data.data()), size_(data.size()) {}
  // A code of width bits, or -1 when the data end before it is complete.
  int Next(int width) {
    while (bitCount_ < width) {
      if (at_ >= size_) return -1;
      bits_ |= static_cast<uint64_t>(data_[at_++]) << bitCount_;
      bitCount_ += 8;
    }
    int code = static_cast<int>(bits_ & kCodeMask[width]);
    bits_ >>= width;
    bitCount_ -= width;
    return code;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint64_t bits_ = 0;
  int bitCount_ = 0;
};

}  // namespace

int PutGifLine(const uint8_t* pixels, int count) {
  GifReader& gif = Reader();
  while (count > 0 && gif.row < gif.imageHeight) {
    int take = gif.imageWidth - gif.column < count ? gif.imageWidth - gif.column : count;
    // Larger images are cut to the target.
    if (gif.target != nullptr && gif.row < gif.targetHeight && gif.column < gif.targetWidth) {
      int visible = gif.column + take <= gif.targetWidth ? take : gif.targetWidth - gif.column;
      std::memcpy(gif.target + static_cast<ptrdiff_t>(gif.row) * gif.targetStride + gif.column, pixels, visible);
    }
    pixels += take;
    count -= take;
    gif.column += take;
    if (gif.column >= gif.imageWidth) {
      gif.column = 0;
      gif.row += kPassRowStep[gif.pass];
      while (gif.row >= gif.imageHeight && gif.pass < kLastPass - 1) {
        ++gif.pass;
        gif.row = kPassFirstRow[gif.pass];
      }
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
  int previousCode = 0;
  int firstCharacter = 0;

  if (lineWidth < 0) lineWidth = 0;
  std::unique_ptr<uint8_t[]> lineBuffer(new (std::nothrow) uint8_t[lineWidth + 1]);
  if (!lineBuffer) return -10;
  uint8_t* const line = lineBuffer.get();
  int filled = 0;
  // Pixels go into the line; each full line goes to the bitmap. A line
  // width of 0 holds no pixel.
  auto put = [&](const uint8_t* pixels, int count) {
    if (lineWidth == 0) return;
    while (count > 0) {
      int take = lineWidth - filled < count ? lineWidth - filled : count;
      if (take <= 8) {
        for (int k = 0; k < take; ++k) line[filled + k] = pixels[k];
      } else {
        std::memcpy(line + filled, pixels, take);
      }
      pixels += take;
      filled += take;
      count -= take;
      if (filled == lineWidth) {
        PutGifLine(line, filled);
        filled = 0;
      }
    }
  };
  for (int i = 0; i < clearCode; ++i) gif.length[i] = 1;

  const std::vector<uint8_t>& data = ReadDataBlocks(*gif.file);
  CodeReader codes(data);
  for (;;) {
    int code = codes.Next(codeWidth);
    if (code < 0) return 0;  // data cut off: keep the lines decoded so far
    if (code == endCode) break;
    if (code == clearCode) {
      codeWidth = size + 1;
      nextSlot = firstFree;
      slotLimit = 1 << codeWidth;
      do {
        code = codes.Next(codeWidth);
        if (code < 0) return 0;
      } while (code == clearCode);
      if (code == endCode) break;
      if (code >= nextSlot) code = 0;
      previousCode = code;
      firstCharacter = code;
      uint8_t pixel = static_cast<uint8_t>(code);
      put(&pixel, 1);
      continue;
    }

    int current = code;
    int count = 0;
    if (current >= nextSlot) {
      // A code not defined yet: the previous string and its own first pixel.
      current = previousCode;
      count = (current >= firstFree ? gif.length[current] : 1) + 1;
    } else {
      count = current >= firstFree ? gif.length[current] : 1;
    }
    // The chain of prefixes gives the pixels backwards, so the string is
    // written from its end: straight into the line when it fits there,
    // otherwise onto the stack and then across the line's end.
    const bool direct = count <= lineWidth - filled;
    uint8_t* const base = direct ? line + filled : gif.stack;
    uint8_t* at = base + count;
    if (code >= nextSlot) *--at = static_cast<uint8_t>(firstCharacter);
    while (current >= firstFree && at > base) {
      *--at = gif.suffix[current];
      current = gif.prefix[current];
    }
    if (at > base) *--at = static_cast<uint8_t>(current);
    if (nextSlot < slotLimit) {
      firstCharacter = current;
      gif.suffix[nextSlot] = static_cast<uint8_t>(firstCharacter);
      gif.prefix[nextSlot] = static_cast<uint16_t>(previousCode);
      gif.length[nextSlot] =
          static_cast<uint16_t>((previousCode >= firstFree ? gif.length[previousCode] : 1) + 1);
      ++nextSlot;
      previousCode = code;
    }
    if (nextSlot >= slotLimit && codeWidth < 12) {
      slotLimit <<= 1;
      ++codeWidth;
    }
    if (!direct) {
      put(gif.stack, count);
    } else if ((filled += count) == lineWidth) {
      PutGifLine(line, filled);
      filled = 0;
    }
  }
  if (filled > 0) PutGifLine(line, filled);
  return 0;
}

namespace {

// Reads the named GIF into WorkBufferA, or with whole into a bitmap of the
// image's own size.
int ReadGif(const char* name, IndexedBitmap* whole) {
  GifReader& gif = Reader();
  gif.column = 0;
  gif.row = 0;
  gif.pass = kLastPass;
  gif.target = nullptr;
  gif.file = DosFile::Open(name, "rb");
  if (!gif.file) return -1;
  int result = -1;
  // Signature, screen descriptor and a 256-colour table, then the blocks
  // before the image: extensions are passed over by their sub-block
  // lengths (their data may hold any byte, "," too); any other byte is
  // passed over on its own.
  uint8_t header[782];
  if (gif.file->Read(header, sizeof header) == sizeof header) {
    uint8_t byte = header[781];
    bool found = false;
    for (;;) {
      found = byte == kImageSeparator;
      if (found || (byte == kExtensionIntroducer && !SkipExtension(*gif.file)) || !gif.file->ReadU8(byte)) break;
    }
    uint8_t descriptor[9];
    if (found && gif.file->Read(descriptor, sizeof descriptor) == sizeof descriptor) {
      gif.imageWidth = descriptor[4] | descriptor[5] << 8;
      gif.imageHeight = descriptor[6] | descriptor[7] << 8;
      gif.pass = descriptor[8] & kInterlaced ? 0 : kLastPass;
      if (whole != nullptr) {
        *whole = IndexedBitmap(std::min(gif.imageWidth, kMaxPictureSide), std::min(gif.imageHeight, kMaxPictureSide),
                               kTransparentIndex);
        gif.target = whole->pixels.data();
        gif.targetStride = gif.targetWidth = whole->width;
        gif.targetHeight = whole->height;
      } else if (const PixelRows rows = WorkBufferRows(); rows.pixels != nullptr) {
        gif.target = WorkBufferA.data();
        gif.targetStride = rows.stride;
        gif.targetWidth = rows.width;
        gif.targetHeight = rows.height;
      }
      result = GifLzwDecode(gif.imageWidth);
    }
  }
  gif.file.reset();
  gif.target = nullptr;
  return result;
}

}  // namespace

int ReadGifFile() { return ReadGif(SelectedFileName, nullptr); }

int ReadGifImage(const char* name, IndexedBitmap& bitmap) {
  bitmap = IndexedBitmap();
  const int result = ReadGif(name, &bitmap);
  if (result < 0) bitmap = IndexedBitmap();
  return result;
}

}  // namespace zeb
