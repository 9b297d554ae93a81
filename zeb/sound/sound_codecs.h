// The game's digitised sound lump (format 3, 16-bit rate, 32-bit count,
// unsigned 8-bit mono samples) and the RIFF WAVE and Creative Voice files it
// is exchanged as. Pure functions of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb::sound {

constexpr size_t kSoundLumpHeader = 8;

struct Sound {
  uint32_t rate = 0;
  std::vector<uint8_t> samples;
};

constexpr uint16_t kSoundLumpFormat = 3;

// The lump with its 8-byte header.
std::vector<uint8_t> EncodeSoundLump(uint16_t rate, const uint8_t* samples, size_t count);
// Whether the data begins with a whole header of the sound format. What
// else a sound's name may stand for (a speaker sound whose count passes its
// data, a lump cut short) has no rate or samples to play.
bool IsSoundLump(const uint8_t* lump, size_t size);
// Rate and samples of a lump; the count is cut to the bytes the lump holds.
// False when the lump is no sound (IsSoundLump).
bool DecodeSoundLump(const uint8_t* lump, size_t size, Sound& sound);

// A canonical 44-byte-header WAV of unsigned 8-bit mono samples, followed by
// one byte 127 that the RIFF length counts but the data chunk does not.
std::vector<uint8_t> EncodeWav(uint32_t rate, const uint8_t* samples, size_t count);
// A VOC file: 26-byte header, one sound data block (continued in further
// blocks when the samples exceed one block's 24-bit length), terminator.
std::vector<uint8_t> EncodeVoc(uint32_t rate, const uint8_t* samples, size_t count);
// The VOC time constant of a rate: the low 8 bits of 256 - 1000000 / rate.
uint8_t VocTimeConstant(uint32_t rate);
// The rate of a time constant: the usual rate (8000, 11025, 16000, 22050,
// 44100 Hz, and the rates of Freedoom's sounds) that VocTimeConstant turns
// into it, else 1000000 / (256 - time constant), rounded.
uint32_t VocRate(uint8_t timeConstant);

// A RIFF WAVE file of PCM samples, 8 or 16 bits, one or two channels, its
// chunks walked to "fmt " and "data". Converted to unsigned 8-bit mono:
// channels averaged, 16-bit samples by their high byte with rounding. False
// for anything else, and for a sound without samples or a rate outside
// 1..65535.
bool DecodeWav(const uint8_t* file, size_t size, Sound& sound);
// A VOC file whose first block (at the offset its header gives) is sound
// data of unpacked 8-bit samples; they are taken as they are, with
// sound-continue blocks right behind it. The rate is VocRate of the time
// constant. False when the first block is not such sound data, holds no
// samples or gives a rate above 65535.
bool DecodeVoc(const uint8_t* file, size_t size, Sound& sound);

}  // namespace zeb::sound
