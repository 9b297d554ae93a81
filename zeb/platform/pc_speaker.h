// The PC speaker on the main board: port 61h (system control port B) holds
// the gate of timer channel 2 in bit 0 and the speaker enable in bit 1; the
// speaker is driven while bit 1 is set, by channel 2's output (pit.h). Bits
// 0 to 3 read back as written, bit 5 is channel 2's output.
//
// It belongs to the PC, not to a sound card: it sounds with every card and
// with none. Each frame it plays the share of its time channel 2's output
// was high, so tones up to the chip's highest stay clean of aliasing; the
// output is centred on the zero line (a square wave of kSpeakerLevel either
// way), and silent while the speaker is disabled.
#pragma once

#include <cstdint>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/clock.h"
#include "zeb/platform/pit.h"
#include "zeb/platform/port_bus.h"

namespace zeb::platform {

// The height of the square wave: a quarter of full scale, about the loudness
// of the game's digitised sounds (their median is near -12 dB of full scale).
constexpr int16_t kSpeakerLevel = 8192;

class PcSpeaker : public PortDevice, public AudioSource {
 public:
  PcSpeaker(PortBus& bus, Clock& clock, AudioMixer& mixer, Pit& pit);
  ~PcSpeaker() override;
  // As the BIOS leaves it: gate low, speaker disabled.
  void Reset();

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 protected:
  void Render(int16_t* stereo, int frames) override;

 private:
  PortBus& bus_;
  Clock& clock_;
  AudioMixer& mixer_;
  Pit& pit_;
  uint8_t portB_ = 0;
};

}  // namespace zeb::platform
