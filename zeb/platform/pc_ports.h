// The I/O ports of the system timer and the speaker, and the bits of their
// control words, by name: the emulated chips decode them and the program
// writes them.
#pragma once

#include <cstdint>

namespace zeb::platform {

// The timer's input clock: each channel counts it down.
constexpr int64_t kPitInputHz = 1'193'182;

constexpr uint16_t kPitChannel0Port = 0x40;  // the reload of the interrupt timer
constexpr uint16_t kPitChannel2Port = 0x42;  // the speaker's tone
constexpr uint16_t kPitControlPort = 0x43;   // control words
constexpr uint16_t kPitPortCount = 4;        // 40h to 43h

// A control word: the channel in bits 7-6, how the count is written in bits
// 5-4 (0 latches the count for reading), the mode in bits 3-1, BCD in bit 0.
constexpr int kPitChannelShift = 6;
constexpr int kPitAccessShift = 4;
constexpr int kPitModeShift = 1;
constexpr uint8_t kPitAccessLatch = 0;
constexpr uint8_t kPitAccessLowOnly = 1;
constexpr uint8_t kPitAccessHighOnly = 2;
constexpr uint8_t kPitAccessLowThenHigh = 3;
constexpr uint8_t kPitModeRateGenerator = 2;
constexpr uint8_t kPitModeSquareWave = 3;

constexpr uint8_t PitControlChannel(uint8_t controlWord) { return static_cast<uint8_t>(controlWord >> kPitChannelShift); }
constexpr uint8_t PitControlAccess(uint8_t controlWord) {
  return static_cast<uint8_t>((controlWord >> kPitAccessShift) & 3);
}
constexpr uint8_t PitControlMode(uint8_t controlWord) { return static_cast<uint8_t>((controlWord >> kPitModeShift) & 7); }
// A binary-counting control word.
constexpr uint8_t PitControlWord(uint8_t channel, uint8_t access, uint8_t mode) {
  return static_cast<uint8_t>(channel << kPitChannelShift | access << kPitAccessShift | mode << kPitModeShift);
}

// System control port B: the gate of timer channel 2 in bit 0, the speaker
// enable in bit 1; bits 0 to 3 read back as written, bit 5 is channel 2's
// output.
constexpr uint16_t kPortB = 0x61;
constexpr uint8_t kPortBTimer2Gate = 0x01;
constexpr uint8_t kPortBSpeakerData = 0x02;
constexpr uint8_t kPortBWritableBits = 0x0F;
constexpr uint8_t kPortBTimer2Output = 0x20;

}  // namespace zeb::platform
