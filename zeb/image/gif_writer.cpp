#include "zeb/image/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/platform/little_endian.h"

namespace zeb {

namespace {

// "GIF87a", then the image separator and the trailer.
constexpr uint8_t kGifBytes[8] = {'G', 'I', 'F', '8', '7', 'a', ',', ';'};

struct GifOutput {
  std::unique_ptr<DosFile> file;
  bool open = false;
  int tableBits = 0;
};

GifOutput& Output() {
  static GifOutput output;
  return output;
}

constexpr int kPoolLimit = 9895;
constexpr int kLongestMatch = 96;  // a string of 97 pixels is never extended
constexpr int kBlockSize = 267;
// Every stored string adds at least 5 bytes to the pool, so the pool limit
// clears the table before 1980 strings; at most a quarter full, a lookup
// rarely needs a second probe, and the table stays small enough for the
// cache.
constexpr int kHashBits = 13;
constexpr int kHashSlots = 1 << kHashBits;
constexpr uint32_t kHashFactor = 0x9E3779B1u;

// The hash of a string of one pixel, and of a string one pixel longer.
uint32_t StartHash(uint32_t pixel) { return (pixel + 1) * kHashFactor; }
uint32_t ExtendHash(uint32_t hash, uint32_t pixel) { return (hash + pixel + 1) * kHashFactor; }

// What the encoder keeps from picture to picture: the slots of the string
// table with the list of those in use (a table is emptied by clearing the
// slots it used, which for the small pictures of a batch is far less than
// all of them), and the room its sub-blocks gather in.
struct EncoderStorage {
  uint32_t slots[kHashSlots] = {};
  uint16_t used[kHashSlots] = {};
  int usedCount = 0;
  std::vector<uint8_t> blocks;

  void ClearTable() {
    for (int i = 0; i < usedCount; ++i) slots[used[i]] = 0;
    usedCount = 0;
  }
};

EncoderStorage& Storage() {
  static EncoderStorage storage;
  return storage;
}

// The string table. A string is a shorter string (or a single pixel) plus
// one pixel and is never stored twice while the table lasts, so it is known
// by the code of that prefix and its last pixel. Each slot of the hash holds
// that key and the string's own code (0 when empty). The string pool, with
// a record of length + 3 bytes per string, is kept only as its byte count,
// since that count decides when the table is cleared. Which slot a string
// takes does not change the output: the table is never full, so a lookup
// always ends at the string or at an empty slot.
//
// The slot is found from a hash of the string's pixels, carried from pixel
// to pixel, not from the prefix's code: the next probe then does not wait
// for the one before it, and the processor runs ahead on the likely match.
class LzwEncoder {
 public:
  LzwEncoder(DosFile& file, int codeSize)
      : file_(file),
        codeSize_(codeSize),
        clearCode_(1 << codeSize),
        endCode_(clearCode_ + 1),
        codeWidth_(codeSize + 1),
        storage_(Storage()) {
    std::memset(block_, 0, sizeof block_);
    ResetTable();
  }
  ~LzwEncoder() {
    storage_.ClearTable();
    storage_.blocks.clear();
  }

  // Encodes pixels. A pixel that extends the current string to one in the
  // table costs a hash step and a probe; everything else is left to
  // EndString, out of the way of that loop.
  void Encode(const uint8_t* pixels, int count) {
    int length = length_, code = currentCode_;
    uint32_t stringHash = stringHash_;
    const uint32_t* const slots = storage_.slots;
    for (int i = 0; i < count; ++i) {
      const uint32_t p = pixels[i];
      if (++length == 1) {
        code = static_cast<int>(p);
        stringHash = StartHash(p);
        continue;
      }
      stringHash = ExtendHash(stringHash, p);
      const uint32_t key = static_cast<uint32_t>(code) << 8 | p;
      uint32_t slot = stringHash >> (32 - kHashBits);
      uint32_t entry;
      while ((entry = slots[slot]) != 0 && entry >> 12 != key) slot = (slot + 1) & (kHashSlots - 1);
      if (entry != 0 && length <= kLongestMatch) {
        code = static_cast<int>(entry & 0xFFF);
        continue;
      }
      length_ = length;
      currentCode_ = code;
      EndString(p, key, slot, entry == 0);
      length = length_;
      code = currentCode_;
      stringHash = StartHash(p);
    }
    length_ = length, currentCode_ = code, stringHash_ = stringHash;
  }

  // Whether the sub-blocks could not be written.
  bool failed() const { return failed_; }

  // The last codes; then the sub-blocks, kept until now, go to the file in
  // one piece.
  void Finish() {
    if (length_ >= 1) {
      WriteCode(currentCode_, codeWidth_);
      WidenAfterExtraCode();
    }
    WriteCode(endCode_, codeWidth_);
    if (file_.Write(storage_.blocks.data(), storage_.blocks.size()) != storage_.blocks.size()) failed_ = true;
    storage_.blocks.clear();
  }

 private:
  // The current string cannot take pixel p: its code goes out, the string
  // with p (key, at slot when it is new) is stored, and p starts the next.
  [[gnu::noinline]] void EndString(uint32_t p, uint32_t key, uint32_t slot, bool isNew) {
    WriteCode(currentCode_, codeWidth_);
    ++codesIssued_;
    const int newCode = endCode_ + codesIssued_;
    if (isNew) {
      storage_.slots[slot] = key << 12 | static_cast<uint32_t>(newCode);
      storage_.used[storage_.usedCount++] = static_cast<uint16_t>(slot);
      poolUsed_ += length_ + 3;
      ++stringsStored_;
    }
    // (A string already stored at 97 pixels uses its code number up.)
    length_ = 1;
    currentCode_ = static_cast<int>(p);
    if ((1 << codeWidth_) == newCode) ++codeWidth_;
    if (newCode > 4093 || stringsStored_ > 4100 || poolUsed_ > kPoolLimit) {
      WriteCode(currentCode_, codeWidth_);
      WidenAfterExtraCode();
      ResetTable();
    }
  }

  // A decoder adds a table entry for every code but the first after a clear,
  // and widens its codes as soon as the table reaches the next power of two.
  // The code written before a clear or the end code counts as well, so the
  // width must follow it, or the clear or end code is read with one bit too
  // few and the rest of the stream falls apart.
  void WidenAfterExtraCode() {
    if (codesIssued_ > 0 && codeWidth_ < 12 && (1 << codeWidth_) == endCode_ + codesIssued_ + 1) ++codeWidth_;
  }

  void ResetTable() {
    WriteCode(clearCode_, codeWidth_);
    length_ = 0;
    codesIssued_ = 0;
    stringsStored_ = 0;
    poolUsed_ = 1;
    codeWidth_ = codeSize_ + 1;
    storage_.ClearTable();
  }

  // Codes are packed least significant bit first; a sub-block goes out as
  // soon as more than 250 bytes are complete, and the end code flushes.
  void WriteCode(int code, int width) {
    uint32_t bits = static_cast<uint32_t>(code) << bitPosition_;
    uint8_t* at = block_ + byteIndex_;
    at[0] |= static_cast<uint8_t>(bits);
    at[1] |= static_cast<uint8_t>(bits >> 8);
    at[2] |= static_cast<uint8_t>(bits >> 16);
    bitPosition_ += width;
    byteIndex_ += bitPosition_ >> 3;
    bitPosition_ &= 7;
    bool end = code == endCode_;
    if (byteIndex_ > 251 || end) {
      if (end && bitPosition_ > 0) ++byteIndex_;
      block_[0] = static_cast<uint8_t>(byteIndex_ - 1);
      storage_.blocks.insert(storage_.blocks.end(), block_, block_ + byteIndex_);
      std::memmove(block_ + 1, block_ + byteIndex_, 5);
      std::memset(block_ + 6, 0, kBlockSize - 6);
      byteIndex_ = 1;
    }
  }

  DosFile& file_;
  const int codeSize_;
  const int clearCode_;
  const int endCode_;
  int codeWidth_;
  EncoderStorage& storage_;
  int length_ = 0;  // pixels of the current string
  int poolUsed_ = 1;
  int stringsStored_ = 0;
  int codesIssued_ = 0;
  int currentCode_ = 0;
  uint32_t stringHash_ = 0;  // of the current string
  bool failed_ = false;
  int byteIndex_ = 1;
  int bitPosition_ = 0;
  uint8_t block_[kBlockSize];
};

void PutWord(uint8_t* out, int value) { platform::StoreLe16(out, static_cast<uint32_t>(value)); }

// Writes (1 << bits) entries of a map that holds count entries; entries the
// map lacks are written black.
bool WriteColourTable(DosFile& file, int bits, int count, const uint8_t* map) {
  uint8_t table[768] = {};
  int entries = 1 << bits;
  int given = count < entries ? count : entries;
  if (given > 0 && map != nullptr) std::memcpy(table, map, given * 3);
  return file.Write(table, entries * 3) == static_cast<size_t>(entries * 3);
}

}  // namespace

int BitsForCount(int n) {
  int bits = 1;
  while (bits < 8 && (1 << bits) < n) ++bits;
  return bits;
}

int GifCreate(int width, int height, int colourCount, const uint8_t* colourMap, int colourResolution,
              const char* fileName) {
  GifOutput& gif = Output();
  if (gif.open) return -1;
  gif.file = DosFile::Open(fileName, "wb+");
  if (!gif.file) return -2;
  if (colourCount > 256) colourCount = 256;
  if (colourCount < 0) colourCount = 0;
  gif.tableBits = BitsForCount(colourCount);
  if (colourResolution == 0) {
    bool seen[256] = {};
    int distinct = 0;
    for (int i = 0; i < colourCount * 3; ++i) {
      if (!seen[colourMap[i]]) {
        seen[colourMap[i]] = true;
        ++distinct;
      }
    }
    colourResolution = BitsForCount(distinct);
  }
  uint8_t header[13];
  std::memcpy(header, kGifBytes, 6);
  PutWord(header + 6, width);
  PutWord(header + 8, height);
  header[10] = static_cast<uint8_t>((colourCount > 0 ? 0x80 : 0) + ((colourResolution - 1) << 4) + gif.tableBits - 1);
  header[11] = 0;
  header[12] = 0;
  bool written = gif.file->Write(header, sizeof header) == sizeof header;
  if (written && colourCount > 0) written = WriteColourTable(*gif.file, gif.tableBits, colourCount, colourMap);
  if (!written) {
    gif.file->Flush();
    gif.file.reset();
    return -3;
  }
  gif.open = true;
  return 0;
}

int GifWriteImage(int width, int height, int left, int top, bool interlaced, int localColourCount,
                  const uint8_t* localColourMap) {
  return GifWriteRows(WorkBufferRows(), width, height, left, top, interlaced, localColourCount, localColourMap);
}

int GifWriteRows(const PixelRows& source, int width, int height, int left, int top, bool interlaced,
                 int localColourCount, const uint8_t* localColourMap) {
  GifOutput& gif = Output();
  if (!gif.open) return -1;

  if (localColourCount > 256) localColourCount = 256;
  bool local = localColourCount > 0;
  int codeSize = local ? BitsForCount(localColourCount) : gif.tableBits;
  uint8_t descriptor[11];
  descriptor[0] = kGifBytes[6];
  PutWord(descriptor + 1, left);
  PutWord(descriptor + 3, top);
  PutWord(descriptor + 5, width);
  PutWord(descriptor + 7, height);
  descriptor[9] = static_cast<uint8_t>((interlaced ? 0x40 : 0) + (local ? 0x80 : 0) + codeSize - 1);
  descriptor[10] = static_cast<uint8_t>(codeSize);
  // A local table belongs between the descriptor and the LZW code size;
  // without one the eleven bytes go out together.
  if (gif.file->Write(descriptor, 10) != 10) return -3;
  if (local && !WriteColourTable(*gif.file, codeSize, localColourCount, localColourMap)) return -3;
  if (gif.file->Write(descriptor + 10, 1) != 1) return -3;

  LzwEncoder encoder(*gif.file, codeSize);
  static const int kFirstRow[5] = {0, 4, 2, 1, 0};
  static const int kRowStep[5] = {8, 8, 4, 2, 1};
  const uint8_t mask = static_cast<uint8_t>((1 << gif.tableBits) - 1);
  const int rows = height > 0 ? height : 0;
  const int columns = width > 0 ? width : 0;
  std::vector<uint8_t> row;
  int pass = interlaced ? 0 : 4;
  int y = kFirstRow[pass];
  for (int visited = 0; visited < rows; ++visited) {
    while (y >= rows && pass < 4) {
      ++pass;
      y = kFirstRow[pass];
    }
    // Pixels beyond the source are written as 0.
    const int inside = y < source.height ? std::min(columns, source.width) : 0;
    if (inside == columns && mask == 0xFF) {
      encoder.Encode(source.Row(y), columns);
    } else {
      row.assign(static_cast<size_t>(columns), 0);
      for (int x = 0; x < inside; ++x) row[x] = source.Row(y)[x] & mask;
      encoder.Encode(row.data(), columns);
    }
    y += kRowStep[pass];
  }
  encoder.Finish();
  uint8_t terminator = 0;
  if (encoder.failed() || gif.file->Write(&terminator, 1) != 1) return -3;
  return 0;
}

int GifClose() {
  GifOutput& gif = Output();
  if (!gif.open) return -1;
  bool written = gif.file->Write(&kGifBytes[7], 1) == 1;
  written = gif.file->Flush() && written;
  written = gif.file->Close() && written;
  gif.file.reset();
  gif.open = false;
  return written ? 0 : -3;
}

}  // namespace zeb
