// The WAV and VOC readers on arbitrary files, and the lump written from what
// they accept.
#include <cstdint>
#include <cstdlib>

#include "zeb/sound/sound_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int kind = 0; kind < 2; ++kind) {
    zeb::sound::Sound sound;
    bool read = kind == 0 ? zeb::sound::DecodeWav(data, size, sound) : zeb::sound::DecodeVoc(data, size, sound);
    if (!read) continue;
    if (sound.samples.empty() || sound.rate == 0 || sound.rate > 65535) std::abort();
    auto lump = zeb::sound::EncodeSoundLump(static_cast<uint16_t>(sound.rate), sound.samples.data(), sound.samples.size());
    zeb::sound::Sound back;
    if (!zeb::sound::DecodeSoundLump(lump.data(), lump.size(), back) || back.samples != sound.samples) std::abort();
  }
  return 0;
}
