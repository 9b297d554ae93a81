/*
 * Converts among the game's sound lump, WAV bytes and VOC bytes. Each encoder sizes its vector
 * exactly first and fills it through Filler, so the size computed must match the bytes written.
 * The decoders walk the input within its size, cut any claimed length to the bytes present, and
 * yield unsigned 8-bit mono samples with a rate. VocTimeConstant and VocRate pair a rate with the
 * one-byte VOC time constant.
 */
#include "zeb/sound/sound_codecs.h"

#include <algorithm>
#include <cstring>

#include "zeb/platform/little_endian.h"

namespace zeb::sound {

namespace {

using platform::LoadLe16;
using platform::LoadLe32;
using platform::StoreLe16;
using platform::StoreLe32;

constexpr uint8_t kVocSignature[20] = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V',
                                        'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e', 0x1A};
constexpr size_t kVocHeader = 26;
constexpr uint8_t kVocSoundData = 1;
constexpr uint8_t kVocSoundContinue = 2;
constexpr size_t kVocMaxBlock = 0xFFFFFF;
constexpr uint8_t kVocUnpacked = 0;  // the pack byte of 8-bit unsigned samples
constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

// Fills a buffer of known size from its start.
class Filler {
 public:
  // Filler does no bounds checks: the vector must already be exactly as long as everything
  // written.
  explicit Filler(std::vector<uint8_t>& out) : at_(out.data()) {}
  void Bytes(const void* bytes, size_t size) {
    // Skipped for size 0, so an empty samples pointer, which may be null, never reaches memcpy.
    if (size > 0) std::memcpy(at_, bytes, size);
    at_ += size;
  }
  void Le(uint32_t value, int bytes) {
    // Low byte first: 0x1234 with 2 bytes writes 34 then 12.
    for (int i = 0; i < bytes; ++i) *at_++ = static_cast<uint8_t>(value >> (8 * i));
  }

 private:
  uint8_t* at_;
};

// A 16-bit sample (or the sum of two) as an unsigned 8-bit one: the high
// byte, rounded to nearest, kept inside the 8-bit range.
uint8_t HighByte(int32_t sum, int channels) {
  // For stereo, sum holds two samples, so the shift of 9 halves and takes the high byte at once.
  // For example, 32767 + 32767 gives 128, which is clamped to 127 and stored as 255. Mono 300
  // gives (300 + 128) >> 8 = 1, stored as 129.
  int32_t value = channels == 2 ? (sum + 256) >> 9 : (sum + 128) >> 8;
  return static_cast<uint8_t>(std::clamp(value, -128, 127) + 128);
}

}  // namespace

std::vector<uint8_t> EncodeSoundLump(uint16_t rate, const uint8_t* samples, size_t count) {
  // An 8-byte header (format, rate, 32-bit count) followed by the samples unchanged.
  std::vector<uint8_t> lump(kSoundLumpHeader + count);
  Filler out(lump);
  out.Le(kSoundLumpFormat, 2);
  out.Le(rate, 2);
  out.Le(static_cast<uint32_t>(count), 4);
  out.Bytes(samples, count);
  return lump;
}

bool IsSoundLump(const uint8_t* lump, size_t size) {
  return size >= kSoundLumpHeader && LoadLe16(lump) == kSoundLumpFormat;
}

bool DecodeSoundLump(const uint8_t* lump, size_t size, Sound& sound) {
  if (!IsSoundLump(lump, size)) return false;
  sound.rate = LoadLe16(lump + 2);
  // The header's count is cut to the bytes present: a count of 1000 with 500 bytes after the
  // header yields 500 samples.
  size_t count = std::min<size_t>(LoadLe32(lump + 4), size - kSoundLumpHeader);
  sound.samples.assign(lump + kSoundLumpHeader, lump + kSoundLumpHeader + count);
  return true;
}

std::vector<uint8_t> EncodeWav(uint32_t rate, const uint8_t* samples, size_t count) {
  // 45 is the 44-byte header plus the trailing byte written last.
  std::vector<uint8_t> file(45 + count);
  Filler out(file);
  out.Bytes("RIFF", 4);
  // 37 is the usual 36 plus the trailing byte.
  out.Le(static_cast<uint32_t>(37 + count), 4);
  out.Bytes("WAVEfmt ", 8);
  out.Le(16, 4);
  out.Le(kPcm, 2);
  out.Le(1, 2);
  out.Le(rate, 4);
  // With one byte a frame, the byte rate equals the sample rate and the block align is 1.
  out.Le(rate, 4);
  out.Le(1, 2);
  out.Le(8, 2);
  out.Bytes("data", 4);
  out.Le(static_cast<uint32_t>(count), 4);
  out.Bytes(samples, count);
  out.Le(127, 1);
  return file;
}

uint8_t VocTimeConstant(uint32_t rate) {
  // 11025 Hz gives 1000000 / 11025 = 90, so 166. Rate 0 gives 256, stored as 0.
  return static_cast<uint8_t>(256 - (rate == 0 ? 0 : 1000000 / rate));
}

uint32_t VocRate(uint8_t timeConstant) {
  // The usual rates, and those of Freedoom 0.12's sounds (17990 Hz once).
  // No two of them share a time constant.
  static constexpr uint32_t kKnownRates[] = {8000, 11025, 16000, 17990, 22050, 44100};
  for (uint32_t rate : kKnownRates)
    if (VocTimeConstant(rate) == timeConstant) return rate;
  // Divisor is never 0, since the time constant is at most 255. For example, 200 gives divisor 56
  // and (1000000 + 28) / 56 = 17857 Hz.
  const uint32_t divisor = 256u - timeConstant;
  return (1000000u + divisor / 2) / divisor;
}

std::vector<uint8_t> EncodeVoc(uint32_t rate, const uint8_t* samples, size_t count) {
  // The first block's length also counts the time constant and pack bytes, so it holds at most
  // kVocMaxBlock - 2 samples. For example, 16777216 samples put 16777213 in the first block and 3
  // in one continuation.
  const size_t first = std::min(count, kVocMaxBlock - 2);
  const size_t rest = count - first;
  const size_t continuations = (rest + kVocMaxBlock - 1) / kVocMaxBlock;
  // Header, then 4 block-header bytes plus the 2 for time constant and pack, the samples, 4 bytes
  // per continuation, and 1 terminator.
  std::vector<uint8_t> file(kVocHeader + 6 + count + 4 * continuations + 1);
  Filler out(file);
  out.Bytes(kVocSignature, sizeof kVocSignature);
  // The offset of the first block, which DecodeVoc reads from bytes 20 and 21.
  out.Le(kVocHeader, 2);
  out.Le(0x010A, 2);
  out.Le(0x1129, 2);
  out.Le(kVocSoundData, 1);
  out.Le(static_cast<uint32_t>(first + 2), 3);
  out.Le(VocTimeConstant(rate), 1);
  out.Le(kVocUnpacked, 1);
  out.Bytes(samples, first);
  for (size_t done = first; done < count;) {
    const size_t piece = std::min(count - done, kVocMaxBlock);
    out.Le(kVocSoundContinue, 1);
    out.Le(static_cast<uint32_t>(piece), 3);
    out.Bytes(samples + done, piece);
    done += piece;
  }
  // The terminator block, type 0.
  out.Le(0, 1);
  return file;
}

bool DecodeWav(const uint8_t* file, size_t size, Sound& sound) {
  if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) return false;
  const uint8_t* format = nullptr;
  size_t formatSize = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // The walk ends at the first data chunk, so a "fmt " chunk after it is not seen.
  for (size_t at = 12; at + 8 <= size && data == nullptr;) {
    const uint8_t* chunk = file + at;
    const size_t chunkSize = LoadLe32(chunk + 4);
    // The bytes left after this chunk's 8-byte header.
    const size_t available = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && chunkSize >= 16 && available >= 16) {
      format = chunk + 8;
      formatSize = std::min(chunkSize, available);
    }
    if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk longer than the file (a recording cut short) gives what is there.
      data = chunk + 8;
      dataSize = std::min(chunkSize, available);
    }
    // A chunk longer than what remains ends the walk before at can pass size.
    if (chunkSize > available) break;
    at += 8 + chunkSize + (chunkSize & 1);  // chunks are padded to even lengths
  }
  if (format == nullptr || data == nullptr) return false;
  uint16_t tag = LoadLe16(format);
  const int channels = LoadLe16(format + 2);
  const uint32_t rate = LoadLe32(format + 4);
  const int bits = LoadLe16(format + 14);
  // The extensible form names its real format in the first word of its GUID.
  if (tag == kExtensible && formatSize >= 40) tag = LoadLe16(format + 24);
  if (tag != kPcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 || rate > 65535)
    return false;
  const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
  // A partial frame at the end is dropped. Fewer bytes than one frame make the file refused.
  const size_t frames = dataSize / frameBytes;
  if (frames == 0) return false;
  sound.rate = rate;
  sound.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + i * frameBytes;
    if (bits == 8) {
      // 8-bit stereo is averaged, rounding halves up: 200 and 101 give 151.
      sound.samples[i] = channels == 1 ? frame[0] : static_cast<uint8_t>((frame[0] + frame[1] + 1) >> 1);
    } else {
      // The 16-bit samples are signed, so each is converted through int16_t before summing.
      int32_t sum = static_cast<int16_t>(LoadLe16(frame));
      if (channels == 2) sum += static_cast<int16_t>(LoadLe16(frame + 2));
      sound.samples[i] = HighByte(sum, channels);
    }
  }
  return true;
}

bool DecodeVoc(const uint8_t* file, size_t size, Sound& sound) {
  if (size < kVocHeader) return false;
  // The first block lies where the header's 16-bit offset at byte 20 says.
  size_t at = LoadLe16(file + 20);
  // These 6 bytes are the block type, the 3-byte length, the time constant and the pack byte.
  if (at + 6 > size || file[at] != kVocSoundData) return false;
  // The length counts the time constant and pack bytes, hence the - 2 below.
  const size_t length = file[at + 1] | file[at + 2] << 8 | static_cast<size_t>(file[at + 3]) << 16;
  // Packed (ADPCM) samples would be taken for 8-bit ones.
  if (length < 2 || file[at + 5] != kVocUnpacked) return false;
  const uint8_t timeConstant = file[at + 4];
  at += 6;
  // A block that claims more than the file holds gives what is there.
  size_t count = std::min(length - 2, size - at);
  sound.samples.assign(file + at, file + at + count);
  at += count;
  // Continuations are read only when the first block was present in full.
  while (count == length - 2 && at + 4 <= size && file[at] == kVocSoundContinue) {
    const size_t more = file[at + 1] | file[at + 2] << 8 | static_cast<size_t>(file[at + 3]) << 16;
    at += 4;
    const size_t piece = std::min(more, size - at);
    sound.samples.insert(sound.samples.end(), file + at, file + at + piece);
    at += piece;
    // A continuation cut short by the end of the file ends the read.
    if (piece < more) break;
  }
  if (sound.samples.empty()) return false;
  sound.rate = VocRate(timeConstant);
  // Time constants above 240 give rates the lump's 16 bits cannot hold.
  return sound.rate <= 65535;
}

}  // namespace zeb::sound
