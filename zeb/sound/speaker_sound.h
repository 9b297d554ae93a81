// The game's PC speaker sounds: a little-endian header of format (16 bits,
// 0) and tone count (16 bits), then one byte per 1/140 s: 0 is silence, n
// the n-th tone of the speaker divisor table. Here are the lump, the table,
// the port writes that sound one step on timer channel 2 and port 61h, and
// the sound rendered offline through a PC of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeb/platform/pc_ports.h"

namespace zeb::sound {

constexpr size_t kSpeakerHeaderBytes = 4;
// The timer reload that paces the steps: 1,193,182 Hz / 8523, 140 a second.
constexpr uint16_t kSpeakerStepReload = 8523;
// The export's sound: unsigned 8-bit mono at this rate.
constexpr int kSpeakerWavRate = 22050;

// The timer divisor of a tone byte; 0 (silence) for 0 and for bytes past
// the table.
uint16_t SpeakerDivisor(uint8_t tone);

// The tone bytes of a lump: as many as its count gives and it holds; none
// when it is shorter than its header.
std::vector<uint8_t> DecodeSpeakerLump(const uint8_t* lump, size_t size);

// Sets the speaker's tone through ports (anything with In and Out of port
// bytes): switched off for divisor 0, else channel 2 set to a square wave of
// 1,193,182 Hz / divisor, gated on and heard.
template <typename Ports>
void SetSpeakerTone(Ports& ports, uint16_t divisor) {
  using namespace platform;
  constexpr uint8_t kSounding = kPortBTimer2Gate | kPortBSpeakerData;
  const uint8_t control = ports.In(kPortB);
  if (divisor == 0) {
    ports.Out(kPortB, static_cast<uint8_t>(control & ~kSounding));
    return;
  }
  ports.Out(kPitControlPort, PitControlWord(2, kPitAccessLowThenHigh, kPitModeSquareWave));
  ports.Out(kPitChannel2Port, static_cast<uint8_t>(divisor));
  ports.Out(kPitChannel2Port, static_cast<uint8_t>(divisor >> 8));
  ports.Out(kPortB, static_cast<uint8_t>(control | kSounding));
}

// Starts step `step` of the tones (the step after the last one switches the
// speaker off). sounding holds the divisor on the speaker, 0 at the start:
// a tone held over steps is not set again and keeps its phase.
template <typename Ports>
void PlaySpeakerStep(Ports& ports, const std::vector<uint8_t>& tones, size_t step, uint16_t& sounding) {
  const uint16_t divisor = step < tones.size() ? SpeakerDivisor(tones[step]) : 0;
  if (divisor != sounding) SetSpeakerTone(ports, divisor);
  sounding = divisor;
}

// What a speaker sounds over the steps, rendered offline with its steps
// paced as the timer paces them: unsigned 8-bit mono samples at rate.
std::vector<uint8_t> RenderSpeakerSound(const std::vector<uint8_t>& tones, int rate);

}  // namespace zeb::sound
