#include "razodar/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace razodar {

namespace {

constexpr int kMaxMatch = 258;

uint32_t Reversed(uint32_t code, int bits) {
  uint32_t out = 0;
  for (int i = 0; i < bits; ++i) out |= ((code >> i) & 1) << (bits - 1 - i);
  return out;
}

// A code as it goes into the stream: bits already reversed (deflate sends
// Huffman codes from their top bit), and its length.
struct Code {
  uint32_t bits = 0;
  int length = 0;
};

struct FixedCodes {
  std::array<Code, 286> symbol;
  // For each match length 3..258: its length symbol and extra bits in one code.
  std::array<Code, kMaxMatch + 1> length;

  FixedCodes() {
    for (int s = 0; s < 286; ++s) {
      if (s < 144) symbol[s] = {Reversed(0x30 + s, 8), 8};
      else if (s < 256) symbol[s] = {Reversed(0x190 + s - 144, 9), 9};
      else if (s < 280) symbol[s] = {Reversed(s - 256, 7), 7};
      else symbol[s] = {Reversed(0xC0 + s - 280, 8), 8};
    }
    static constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int len = 3; len <= kMaxMatch; ++len) {
      int i = 28;
      while (kBase[i] > len) --i;
      const Code& s = symbol[257 + i];
      length[len] = {s.bits | static_cast<uint32_t>(len - kBase[i]) << s.length, s.length + kExtra[i]};
    }
  }
};

const FixedCodes& Codes() {
  static const FixedCodes codes;
  return codes;
}

// Bits into a buffer sized beforehand for the worst case (nine bits a byte).
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}
  void Put(Code code) {
    accumulator_ |= static_cast<uint64_t>(code.bits) << count_;
    count_ += code.length;
    if (count_ >= 32) {
      const uint32_t word = static_cast<uint32_t>(accumulator_);
      for (int i = 0; i < 4; ++i) out_[i] = static_cast<uint8_t>(word >> (8 * i));
      out_ += 4;
      accumulator_ >>= 32;
      count_ -= 32;
    }
  }
  // Writes what is left; the end of the written bytes.
  uint8_t* Flush() {
    for (; count_ > 0; count_ -= 8, accumulator_ >>= 8) *out_++ = static_cast<uint8_t>(accumulator_);
    count_ = 0;
    return out_;
  }

 private:
  uint8_t* out_;
  uint64_t accumulator_ = 0;
  int count_ = 0;
};

// The first index from `from` on whose byte differs from value (or n),
// eight bytes at a time.
size_t RunEnd(const uint8_t* data, size_t from, size_t n, uint8_t value) {
  const uint64_t pattern = value * 0x0101010101010101ull;
  size_t at = from;
  while (at + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    const uint64_t differs = word ^ pattern;
    if (differs != 0) return at + static_cast<size_t>(std::countr_zero(differs) / 8);
    at += 8;
  }
  while (at < n && data[at] == value) ++at;
  return at;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  PutBe32(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(size + 4))));
}

}  // namespace

void DeflateRuns(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  const FixedCodes& codes = Codes();
  const size_t n = data.size();
  // Header, nine bits a byte at most, end code, spare bytes, Adler-32.
  out.resize(2 + n + n / 8 + 16 + 4);
  out[0] = 0x78;  // deflate, 32K window
  out[1] = 0x01;  // check bits, no dictionary
  BitWriter bits(out.data() + 2);
  bits.Put({0b011, 3});  // the last block, fixed codes
  // Adler-32 taken run by run: a run of length L of value v adds v * L to
  // the first sum and L * s1 + v * L (L + 1) / 2 to the second.
  constexpr uint64_t kAdlerBase = 65521;
  // Sums below 2^40 and steps of at most 2^20 bytes keep every
  // intermediate below 2^61.
  constexpr uint64_t kReduceAt = uint64_t{1} << 40;
  constexpr uint64_t kAdlerStep = uint64_t{1} << 20;
  uint64_t s1 = 1, s2 = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t value = data[i];
    bits.Put(codes.symbol[value]);
    const size_t end = RunEnd(data.data(), i + 1, n, value);
    for (uint64_t left = end - i; left > 0;) {
      const uint64_t length = std::min<uint64_t>(left, kAdlerStep);
      s2 += length * s1 + value * (length * (length + 1) / 2);
      s1 += value * length;
      // Reduced only when they grow large (never for a screen's worth).
      if (s2 >= kReduceAt || s1 >= kReduceAt) {
        s1 %= kAdlerBase;
        s2 %= kAdlerBase;
      }
      left -= length;
    }
    // The rest of the run as copies of the byte before (distance 1, code 0
    // of five bits).
    size_t run = end - i - 1;
    while (run >= 3) {
      size_t length = std::min<size_t>(run, kMaxMatch);
      // Never leave a remainder of 1 or 2 that a copy cannot take when
      // a shorter copy now lets the next one take it.
      if (run - length > 0 && run - length < 3) length = run - 3;
      bits.Put(codes.length[length]);
      bits.Put({0, 5});
      run -= length;
    }
    for (; run > 0; --run) bits.Put(codes.symbol[value]);
    i = end;
  }
  bits.Put(codes.symbol[256]);
  uint8_t* end = bits.Flush();
  const uint32_t adler = static_cast<uint32_t>((s2 % kAdlerBase) << 16 | (s1 % kAdlerBase));
  for (int shift = 24; shift >= 0; shift -= 8) *end++ = static_cast<uint8_t>(adler >> shift);
  out.resize(static_cast<size_t>(end - out.data()));
}

const std::vector<uint8_t>& PngEncoder::Encode(int width, int height, const uint8_t* pixels, const uint8_t* palette) {
  // Each row behind its filter type, 0 (none).
  std::vector<uint8_t>& raw = raw_;
  raw.resize(static_cast<size_t>(height) * (width + 1));
  for (int y = 0; y < height; ++y) {
    raw[static_cast<size_t>(y) * (width + 1)] = 0;
    std::copy_n(pixels + static_cast<size_t>(y) * width, width, raw.begin() + y * (width + 1) + 1);
  }
  std::vector<uint8_t>& compressed = deflated_;
  DeflateRuns(raw, compressed);

  std::vector<uint8_t>& png = png_;
  png.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  std::vector<uint8_t> header;
  PutBe32(header, static_cast<uint32_t>(width));
  PutBe32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header.data(), header.size());
  PutChunk(png, "PLTE", palette, 768);
  PutChunk(png, "IDAT", compressed.data(), compressed.size());
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

}  // namespace razodar
