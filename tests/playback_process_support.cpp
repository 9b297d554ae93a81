#include "tests/playback_process_support.h"

#include "tests/browser_support.h"
#include "tests/music_support.h"

namespace zeb::testing {

namespace {

// A MUS score: instrument 79 on channel 0, a note, a delay of 50,000,000
// ticks (four days), then the end.
std::vector<uint8_t> EndlessScore() {
  std::vector<uint8_t> score = {0x40, 0x00, 79, 0x90, 0x80 | 69, 100};
  const uint32_t delay = 50'000'000;
  for (int shift = 21; shift > 0; shift -= 7) score.push_back(static_cast<uint8_t>(0x80 | ((delay >> shift) & 0x7F)));
  score.push_back(static_cast<uint8_t>(delay & 0x7F));
  score.push_back(0xE0);
  return score;
}

// A PC speaker sound of 6.5 s, one tone held.
std::vector<uint8_t> LongSpeakerSound() {
  const uint16_t steps = 910;
  std::vector<uint8_t> lump = {0, 0, static_cast<uint8_t>(steps), static_cast<uint8_t>(steps >> 8)};
  lump.insert(lump.end(), steps, 60);
  return lump;
}

}  // namespace

void WritePlaybackFolder(const ScratchDir& dir) {
  const Lump sound = ReadLumps(kFreedoom2, "DSBOSSIT").at(0);
  dir.Write("DOOM2.WAD",
            BuildWad({{"D_ENDLES", MusResource(EndlessScore())}, sound, {"DPLONG", LongSpeakerSound()}}, "IWAD"));
  dir.Write("GENMIDI.OP2", ReadLumps(kFreedoom2, "GENMIDI").at(0).data);
  // "Sound output device" SB, the rest as built in.
  dir.Write("ZEB.CFG", {1, 2, 1, 1, 0, 1, 2, 1, 1, 0, 0});
}

}  // namespace zeb::testing
