// A PC of its own for speaker sound rendered offline (an export): the main
// board's timer and speaker with a clock and a mixer, nothing shared with
// the machine the program runs on. The program drives its ports as it
// drives the machine's, and time passes only when told to, as fast as the
// CPU allows.
#pragma once

#include <cstdint>
#include <vector>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/clock.h"
#include "zeb/platform/pc_speaker.h"
#include "zeb/platform/pic.h"
#include "zeb/platform/pit.h"
#include "zeb/platform/port_bus.h"

namespace zeb::platform {

class OfflineSpeaker {
 public:
  // rate: frames per second of the sound.
  explicit OfflineSpeaker(int rate);
  uint8_t In(uint16_t port) { return bus_.In(port); }
  void Out(uint16_t port, uint8_t value) { bus_.Out(port, value); }
  // Lets time pass, with the sound it makes.
  void Wait(int64_t nanoseconds);
  // One channel of the sound from power-on to now.
  const std::vector<int16_t>& sound() const { return sound_; }

 private:
  Clock clock_;
  PortBus bus_;
  Pic pic_{bus_};
  Pit pit_{bus_, clock_, pic_};
  AudioMixer mixer_;
  PcSpeaker speaker_{bus_, clock_, mixer_, pit_};
  std::vector<int16_t> sound_;
};

}  // namespace zeb::platform
