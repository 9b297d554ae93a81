// RET on a PC speaker sound: the box of the sound player, and the tones
// played by the timer interrupt.
#include "zeb/view/speaker_player.h"

#include <atomic>

#include "zeb/platform/machine.h"
#include "zeb/platform/pc_io.h"
#include "zeb/sound/sound_files.h"
#include "zeb/sound/speaker_sound.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/view/sound_player.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

// The machine's ports, for the steps of speaker_sound.h.
struct MachinePorts {
  uint8_t In(uint16_t port) { return platform::InPort(port); }
  void Out(uint16_t port, uint8_t value) { platform::OutPort(port, value); }
};

// Shared with SpeakerStepHandler: the tones are set before the handler is
// installed and then belong to it, as does the tone on the speaker; the
// program reads only the counter.
const std::vector<uint8_t>* Tones = nullptr;
uint16_t SoundingDivisor = 0;
std::atomic<uint32_t> StepCounter{0};

}  // namespace

void SpeakerStepHandler() {
  const uint32_t step = StepCounter.load(std::memory_order_relaxed);
  // Steps 0 to count - 1 sound the tones, step count switches the speaker
  // off; interrupts after that change nothing.
  if (step <= Tones->size()) {
    MachinePorts ports;
    sound::PlaySpeakerStep(ports, *Tones, step, SoundingDivisor);
    StepCounter.store(step + 1, std::memory_order_release);
  }
  platform::OutPort(0x20, 0x20);
}

void PlaySpeakerTones(const std::vector<uint8_t>& tones) {
  platform::Machine& pc = platform::Pc();
  const platform::InterruptHandler oldTimer = platform::GetVector(8);
  Tones = &tones;
  SoundingDivisor = 0;
  StepCounter = 0;
  SetTimerReload(sound::kSpeakerStepReload);
  platform::SetVector(8, SpeakerStepHandler);
  for (;;) {
    if (pc.KeyWaiting()) {
      pc.ReadKey();
      break;
    }
    if (StepCounter.load(std::memory_order_acquire) > tones.size()) break;
  }
  // The BIOS's own rate, 65,536 counts.
  SetTimerReload(0);
  platform::SetVector(8, oldTimer);
  // Also when a key cut the sound short.
  MachinePorts ports;
  sound::SetSpeakerTone(ports, 0);
}

void PlaySpeakerSound() {
  DrawSoundBox();
  const std::vector<uint8_t> lump = CurrentSpeakerLumpBytes();
  PlaySpeakerTones(sound::DecodeSpeakerLump(lump.data(), lump.size()));
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
