// Channel 2 of the system timer, the one wired to the speaker: it counts the
// 1,193,182 Hz input clock down from the count written to port 42h, its gate
// is bit 0 of port 61h, and its output drives the speaker (pc_speaker.h).
//
// The periodic modes are emulated as the 8253/8254 data sheet gives them:
// mode 3 (square wave: high for (n + 1) / 2 counts, low for (n - 1) / 2) and
// mode 2 (rate generator: low for the last count of every n). A control word
// stops the channel with its output high until a count is written; a count
// written while it runs takes effect at the end of the half-cycle in
// progress (mode 3) or of the period (mode 2); a low gate holds the output
// high, and its rising edge restarts the count. The one-shot modes (0, 1, 4,
// 5) are not emulated: the output stays high. BCD counting counts binary.
//
// The output is a function of emulated time, so the speaker can take the
// exact share of each of its frames that the output was high.
#pragma once

#include <cstdint>
#include <optional>

#include "zeb/platform/pc_ports.h"

namespace zeb::platform {

class PitChannel2 {
 public:
  // As the BIOS leaves it: mode 3, no count, the gate low.
  void Reset();

  // A control word of port 43h that selects channel 2 (bits 7-6 = 10).
  void Control(uint8_t controlWord, int64_t now);
  // A byte written to port 42h.
  void WriteCount(uint8_t value, int64_t now);
  void SetGate(bool high, int64_t now);

  bool Output(int64_t now) const;
  // The share of [from, to) the output is high, 0 to 1; from < to, both not
  // before the last change of the channel's state.
  double HighShare(int64_t from, int64_t to) const;

 private:
  // A running square wave: count ticks per period, the first high tick at
  // origin (in nanoseconds).
  struct Wave {
    uint32_t count = 0;
    int64_t origin = 0;
  };
  bool Periodic() const { return mode_ == kPitModeRateGenerator || mode_ == kPitModeSquareWave; }
  uint32_t HighTicks(uint32_t count) const;
  // The wave that sounds at time t (the next one from its start on).
  const Wave& WaveAt(int64_t t) const;
  // Ticks of the high phase in [from, to) of one wave.
  double HighTicksBetween(const Wave& wave, int64_t from, int64_t to) const;
  // A next wave that has started by now becomes the present one.
  void Settle(int64_t now);
  // The count just written takes effect.
  void Load(uint32_t count, int64_t now);
  bool Running() const { return loaded_ && gate_ && Periodic(); }

  uint8_t mode_ = kPitModeSquareWave;
  uint8_t access_ = kPitAccessLowThenHigh;
  bool highByteNext_ = false;
  uint8_t lowByte_ = 0;
  bool loaded_ = false;
  bool gate_ = false;
  uint32_t count_ = 0;
  Wave wave_;
  std::optional<Wave> next_;  // a count that takes effect at next_->origin or later
  int64_t nextFrom_ = 0;
};

}  // namespace zeb::platform
