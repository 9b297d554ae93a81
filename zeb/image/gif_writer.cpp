#include "zeb/image/gif_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "zeb/core/globals.h"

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

constexpr int kStringSize = 100;
constexpr int kPoolSize = 10000;
constexpr int kHashSlots = 6151;
constexpr int kLongestMatch = 96;  // a string of 97 pixels is never extended
constexpr int kBlockSize = 267;

// Strings are kept whole in a pool and found again through a hash of their
// pixels, rather than in the usual table of prefix codes. Every choice here
// (hash, limits, clear points, sub-block sizes) shapes the bytes written.
class LzwEncoder {
 public:
  LzwEncoder(DosFile& file, int codeSize, uint8_t* currentString, uint8_t* pool, uint16_t* hash)
      : file_(file),
        codeSize_(codeSize),
        clearCode_(1 << codeSize),
        endCode_(clearCode_ + 1),
        codeWidth_(codeSize + 1),
        string_(currentString),
        pool_(pool),
        hash_(hash) {
    std::memset(string_, 0, kStringSize);
    std::memset(block_, 0, sizeof block_);
    ResetTable();
  }

  void Encode(uint8_t p) {
    int n = ++string_[0];
    string_[n] = p;
    if (n == 1) {
      currentCode_ = p;
      return;
    }
    if (n == 2) hashValue_ = static_cast<uint16_t>((string_[1] + 1) * 301);
    hashValue_ = static_cast<uint16_t>((p + n) * hashValue_ + 1);

    int slot = hashValue_ % kHashSlots;
    int found = 0;
    bool empty = false;
    for (int probe = 0; probe < kHashSlots; ++probe) {
      if (++slot == kHashSlots) slot = 0;
      uint16_t offset = hash_[slot];
      if (offset == 0) {
        empty = true;
        break;
      }
      if (pool_[offset + 2] == n && std::memcmp(pool_ + offset + 3, string_ + 1, n) == 0) {
        found = offset;
        break;
      }
    }
    if (found != 0 && n <= kLongestMatch) {
      currentCode_ = pool_[found] | pool_[found + 1] << 8;
      return;
    }

    WriteCode(currentCode_);
    ++codesIssued_;
    if (empty) {
      int code = endCode_ + codesIssued_;
      pool_[poolUsed_] = static_cast<uint8_t>(code);
      pool_[poolUsed_ + 1] = static_cast<uint8_t>(code >> 8);
      std::memcpy(pool_ + poolUsed_ + 2, string_, n + 1);
      hash_[slot] = static_cast<uint16_t>(poolUsed_);
      poolUsed_ += n + 3;
      ++stringsStored_;
    }
    string_[0] = 1;
    string_[1] = p;
    currentCode_ = p;
    if ((1 << codeWidth_) == endCode_ + codesIssued_) ++codeWidth_;

    if (endCode_ + codesIssued_ > 4093 || stringsStored_ > 4100 || poolUsed_ > 9895) {
      WriteCode(currentCode_);
      WidenAfterExtraCode();
      ResetTable();
    }
  }

  void Finish() {
    if (string_[0] >= 1) {
      WriteCode(currentCode_);
      WidenAfterExtraCode();
    }
    WriteCode(endCode_);
  }

 private:
  // A decoder adds a table entry for every code but the first after a clear,
  // and widens its codes as soon as the table reaches the next power of two.
  // The code written before a clear or the end code counts as well, so the
  // width must follow it, or the clear or end code is read with one bit too
  // few and the rest of the stream falls apart.
  void WidenAfterExtraCode() {
    if (codesIssued_ > 0 && codeWidth_ < 12 && (1 << codeWidth_) == endCode_ + codesIssued_ + 1) ++codeWidth_;
  }

  void ResetTable() {
    WriteCode(clearCode_);
    string_[0] = 0;
    codesIssued_ = 0;
    stringsStored_ = 0;
    poolUsed_ = 1;
    codeWidth_ = codeSize_ + 1;
    pool_[0] = 0;
    std::memset(hash_, 0, kHashSlots * sizeof(uint16_t));
  }

  // Codes are packed least significant bit first; a sub-block goes out as
  // soon as more than 250 bytes are complete, and the end code flushes.
  void WriteCode(int code) {
    uint32_t bits = static_cast<uint32_t>(code) << bitPosition_;
    block_[byteIndex_] |= static_cast<uint8_t>(bits);
    block_[byteIndex_ + 1] |= static_cast<uint8_t>(bits >> 8);
    block_[byteIndex_ + 2] |= static_cast<uint8_t>(bits >> 16);
    bitPosition_ += codeWidth_;
    while (bitPosition_ >= 8) {
      bitPosition_ -= 8;
      ++byteIndex_;
    }
    bool end = code == endCode_;
    if (byteIndex_ > 251 || end) {
      if (end && bitPosition_ > 0) ++byteIndex_;
      block_[0] = static_cast<uint8_t>(byteIndex_ - 1);
      file_.Write(block_, byteIndex_);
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
  uint8_t* string_;
  uint8_t* pool_;
  uint16_t* hash_;
  int poolUsed_ = 1;
  int stringsStored_ = 0;
  int codesIssued_ = 0;
  uint16_t hashValue_ = 0;
  int currentCode_ = 0;
  uint8_t block_[kBlockSize];
  int byteIndex_ = 1;
  int bitPosition_ = 0;
};

bool PutWord(uint8_t* out, int value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
  return true;
}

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
  GifOutput& gif = Output();
  if (!gif.open) return -1;
  std::unique_ptr<uint8_t[]> currentString(new (std::nothrow) uint8_t[kStringSize]);
  std::unique_ptr<uint8_t[]> pool(new (std::nothrow) uint8_t[kPoolSize]);
  std::unique_ptr<uint16_t[]> hash(new (std::nothrow) uint16_t[kHashSlots]);
  if (!currentString || !pool || !hash) return -2;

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

  LzwEncoder encoder(*gif.file, codeSize, currentString.get(), pool.get(), hash.get());
  static const int kFirstRow[5] = {0, 4, 2, 1, 0};
  static const int kRowStep[5] = {8, 8, 4, 2, 1};
  const uint8_t mask = static_cast<uint8_t>((1 << gif.tableBits) - 1);
  const uint8_t* bitmap = WorkBufferA.data();
  const int rows = height > 0 ? height : 0;
  const int columns = width > 0 ? width : 0;
  int pass = interlaced ? 0 : 4;
  int y = kFirstRow[pass];
  for (int visited = 0; visited < rows; ++visited) {
    while (y >= rows && pass < 4) {
      ++pass;
      y = kFirstRow[pass];
    }
    // The bitmap holds 320 x 200 pixels; anything beyond it is written as 0.
    bool rowInside = y < 200 && WorkBufferA.size() >= kWorkBufferSize;
    for (int x = 0; x < columns; ++x) {
      uint8_t pixel = rowInside && x < 320 ? bitmap[y * 320 + x] : 0;
      encoder.Encode(pixel & mask);
    }
    y += kRowStep[pass];
  }
  encoder.Finish();
  uint8_t terminator = 0;
  if (gif.file->Write(&terminator, 1) != 1) return -3;
  return 0;
}

int GifClose() {
  GifOutput& gif = Output();
  if (!gif.open) return -1;
  gif.file->Write(&kGifBytes[7], 1);
  gif.file->Flush();
  gif.file->Close();
  gif.file.reset();
  gif.open = false;
  return 0;
}

}  // namespace zeb
