// The PC speaker sound reader on arbitrary lumps and the sound rendered
// from its first tones; then the same bytes as port writes to the timer's
// channel 2 and port 61h, with waits between them. Nothing may be read past
// the lump, and every sample stays within the speaker's swing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zeb/platform/little_endian.h"
#include "zeb/platform/offline_speaker.h"
#include "zeb/platform/pc_speaker.h"
#include "zeb/sound/speaker_sound.h"

namespace {

constexpr int kRate = 8000;
// A few tones keep each run short; the rest only repeats the same code.
constexpr size_t kTonesRendered = 64;

void CheckRendering(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> tones = zeb::sound::DecodeSpeakerLump(data, size);
  if (size < zeb::sound::kSpeakerHeaderBytes) {
    if (!tones.empty()) std::abort();
    return;
  }
  const size_t count = zeb::platform::LoadLe16(data + 2);
  if (tones.size() != std::min(count, size - zeb::sound::kSpeakerHeaderBytes)) std::abort();
  const std::vector<uint8_t> first(tones.begin(), tones.begin() + static_cast<long>(std::min(tones.size(), kTonesRendered)));
  const std::vector<uint8_t> samples = zeb::sound::RenderSpeakerSound(first, kRate);
  // One step is 8523 counts of the 1,193,182 Hz timer.
  const double frames = static_cast<double>(first.size()) * kRate * zeb::sound::kSpeakerStepReload / 1193182.0;
  if (static_cast<double>(samples.size()) < frames - 1 || static_cast<double>(samples.size()) > frames + 1) std::abort();
  const int swing = zeb::platform::kSpeakerLevel / 256;
  for (uint8_t s : samples)
    if (s < 128 - swing || s > 128 + swing) std::abort();
}

void CheckPorts(const uint8_t* data, size_t size) {
  zeb::platform::OfflineSpeaker pc(kRate);
  static const uint16_t kPorts[3] = {0x42, 0x43, 0x61};
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t what = data[i] & 3, value = data[i + 1];
    if (what == 3)
      pc.Wait(int64_t{value} * 10'000);  // up to 2.55 ms
    else
      pc.Out(kPorts[what], value);
    pc.In(0x61);
  }
  pc.Wait(1'000'000);
  for (int16_t level : pc.sound())
    if (level < -zeb::platform::kSpeakerLevel || level > zeb::platform::kSpeakerLevel) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckRendering(data, size);
  CheckPorts(data, size);
  return 0;
}
