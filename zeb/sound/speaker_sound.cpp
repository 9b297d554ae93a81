#include "zeb/sound/speaker_sound.h"

#include <algorithm>
#include <cmath>

#include "zeb/platform/clock.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/offline_speaker.h"

namespace zeb::sound {

namespace {

// The timer divisors of the game's sound library, 24 tones to the octave
// from 175 Hz up. Values as published in "Doom PC speaker file format
// description" (Simon Howard and Andrew Apted, 2007, section 2-4) and in
// Chocolate Doom's src/i_pcsound.c, which also plays bytes past the table
// as silence.
constexpr uint16_t kDivisors[128] = {
    0,    6818, 6628, 6449, 6279, 6087, 5906, 5736, 5575, 5423, 5279, 5120, 4971, 4830, 4697, 4554,
    4435, 4307, 4186, 4058, 3950, 3836, 3728, 3615, 3519, 3418, 3323, 3224, 3131, 3043, 2960, 2875,
    2794, 2711, 2633, 2560, 2485, 2415, 2348, 2281, 2213, 2153, 2089, 2032, 1975, 1918, 1864, 1810,
    1757, 1709, 1659, 1612, 1565, 1521, 1478, 1435, 1395, 1355, 1316, 1280, 1242, 1207, 1173, 1140,
    1107, 1075, 1045, 1015, 986,  959,  931,  905,  879,  854,  829,  806,  783,  760,  739,  718,
    697,  677,  658,  640,  621,  604,  586,  570,  553,  538,  522,  507,  493,  479,  465,  452,
    439,  427,  415,  403,  391,  380,  369,  359,  348,  339,  329,  319,  310,  302,  293,  285,
    276,  269,  261,  253,  246,  239,  232,  226,  219,  213,  207,  201,  195,  190,  184,  179,
};

// Emulated time of the start of a step, as the timer at kSpeakerStepReload
// counts it.
int64_t StepTime(uint64_t step) {
  const __int128 ticks = static_cast<__int128>(step) * kSpeakerStepReload;
  return static_cast<int64_t>(ticks * platform::kNanosPerSecond / platform::kPitInputHz);
}

}  // namespace

uint16_t SpeakerDivisor(uint8_t tone) { return tone < std::size(kDivisors) ? kDivisors[tone] : 0; }

std::vector<uint8_t> DecodeSpeakerLump(const uint8_t* lump, size_t size) {
  if (size < kSpeakerHeaderBytes) return {};
  const size_t count = std::min<size_t>(platform::LoadLe16(lump + 2), size - kSpeakerHeaderBytes);
  return {lump + kSpeakerHeaderBytes, lump + kSpeakerHeaderBytes + count};
}

std::vector<uint8_t> RenderSpeakerSound(const std::vector<uint8_t>& tones, int rate) {
  platform::OfflineSpeaker pc(rate);
  uint16_t sounding = 0;
  // One step more than there are tones: the speaker goes off at its start.
  for (size_t step = 0; step <= tones.size(); ++step) {
    PlaySpeakerStep(pc, tones, step, sounding);
    if (step < tones.size()) pc.Wait(StepTime(step + 1) - StepTime(step));
  }
  std::vector<uint8_t> samples(pc.sound().size());
  std::transform(pc.sound().begin(), pc.sound().end(), samples.begin(), [](int16_t level) {
    return static_cast<uint8_t>(std::clamp(128 + static_cast<int>(std::lround(level / 256.0)), 0, 255));
  });
  return samples;
}

}  // namespace zeb::sound
