// The Yamaha FM chip (OPL2, or OPL3 with its second register bank), built on
// Nuked OPL3. The sound synthesis is Nuked's; the status port and the two
// timers are emulated here from the emulated time each access is given, so
// that the classic timer test finds the chip. The chip knows no clock and no
// bus: the device that puts it on a card renders up to a write's time before
// passing the write on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zeb::platform {

class OplChip {
 public:
  enum class Model { kOpl2, kOpl3 };
  // Which output channels the chip drives; a Sound Blaster Pro wires one
  // OPL2 to each side.
  enum class Wiring { kStereo, kLeftOnly, kRightOnly };

  OplChip(Model model, uint32_t outputRate, Wiring wiring = Wiring::kStereo);
  ~OplChip();
  OplChip(const OplChip&) = delete;
  OplChip& operator=(const OplChip&) = delete;

  // Port offsets from the chip's base: 0 index (write) and status (read),
  // 1 data, and on an OPL3 2 and 3 for the second bank. now is emulated time
  // in nanoseconds since the machine started.
  uint8_t Read(int offset, int64_t now);
  void Write(int offset, uint8_t value, int64_t now);

  // Writes the next frames of output (interleaved left, right) at the rate
  // given at construction.
  void Render(int16_t* stereo, size_t frames);

  // Every register write, in order, as (register, value), and the emulated
  // time of each; for tests.
  void StartLog() { log_.clear(), logTimes_.clear(), logging_ = true; }
  std::vector<std::pair<uint16_t, uint8_t>> TakeLog() {
    logTimes_.clear();
    return std::exchange(log_, {});
  }
  std::vector<int64_t> LogTimes() const { return logTimes_; }

  Model model() const { return model_; }
  uint32_t outputRate() const { return outputRate_; }
  // Resamples at another rate from now on; the registers keep their values.
  void SetOutputRate(uint32_t rate);

 private:
  void UpdateTimers(int64_t now);
  void WriteRegister(uint16_t reg, uint8_t value, int64_t now);
  // Whether any voice or rhythm instrument is keyed on, by the registers.
  bool AnyKeyOn() const;

  Model model_;
  Wiring wiring_;
  uint32_t outputRate_;
  uint8_t registers_[0x200] = {};  // as last written, to carry over a new rate
  struct Nuked;
  // Nuked's chip, made on first use.
  Nuked& Synthesis();
  std::unique_ptr<Nuked> nuked_;
  uint16_t address_ = 0;

  // A chip with every key off whose output has stayed at zero can only
  // release further: it rests (Nuked is not run, the output is zero) until
  // the next register write. Idle browsing then costs nothing. A chip just
  // reset is silent too.
  bool keysDown_ = false;
  uint32_t quietFrames_ = 0;
  bool resting_ = true;

  uint8_t timerCount_[2] = {};
  bool timerRunning_[2] = {};
  bool timerMasked_[2] = {};
  int64_t timerStart_[2] = {};
  uint8_t flags_ = 0;  // bit 6 timer 1, bit 5 timer 2

  bool logging_ = false;
  std::vector<std::pair<uint16_t, uint8_t>> log_;
  std::vector<int64_t> logTimes_;
};

}  // namespace zeb::platform
