#include "zeb/platform/opl_chip.h"

#include <cstdlib>

extern "C" {
#include <adplug/nukedopl.h>
}

namespace zeb::platform {

struct OplChip::Nuked {
  opl3_chip chip;
};

namespace {

// Timer steps: 80 microseconds for timer 1, 320 for timer 2.
constexpr int64_t kTimerStep[2] = {80000, 320000};
constexpr uint8_t kTimerFlag[2] = {0x40, 0x20};
// Output at or below this level, far under hearing, counts as silence.
constexpr int kSilence = 2;

}  // namespace

OplChip::OplChip(Model model, uint32_t outputRate, Wiring wiring)
    : model_(model), wiring_(wiring), outputRate_(outputRate) {}

OplChip::~OplChip() = default;

OplChip::Nuked& OplChip::Synthesis() {
  // Nuked's state (some 20 KB) comes with the first sound register written:
  // a card that only has its timers tested, or plays nothing, never needs
  // it. Until then every register holds 0, as Nuked's after a reset.
  if (!nuked_) {
    nuked_ = std::make_unique<Nuked>();
    OPL3_Reset(&nuked_->chip, outputRate_);
  }
  return *nuked_;
}

void OplChip::UpdateTimers(int64_t now) {
  for (int t = 0; t < 2; ++t) {
    if (!timerRunning_[t]) continue;
    const int64_t period = (256 - timerCount_[t]) * kTimerStep[t];
    if (now < timerStart_[t] + period) continue;
    // The counter reloads and runs on: the next overflow is a period later.
    if (!timerMasked_[t]) flags_ |= kTimerFlag[t];
    timerStart_[t] += (now - timerStart_[t]) / period * period;
  }
}

uint8_t OplChip::Read(int offset, int64_t now) {
  if (offset != 0) return 0xFF;  // only the first index port reads back
  UpdateTimers(now);
  uint8_t status = flags_;
  if (flags_ != 0) status |= 0x80;
  // An OPL2 answers with bits 1 and 2 set, an OPL3 with them clear.
  if (model_ == Model::kOpl2) status |= 0x06;
  return status;
}

void OplChip::Write(int offset, uint8_t value, int64_t now) {
  switch (offset) {
    case 0: address_ = value; break;
    case 2:
      if (model_ == Model::kOpl3) address_ = static_cast<uint16_t>(0x100 | value);
      break;
    case 1:
    case 3:
      if (offset == 3 && model_ != Model::kOpl3) break;
      WriteRegister(address_, value, now);
      break;
    default: break;
  }
}

void OplChip::WriteRegister(uint16_t reg, uint8_t value, int64_t now) {
  if (logging_) {
    log_.emplace_back(reg, value);
    logTimes_.push_back(now);
  }
  switch (reg) {
    case 0x02: timerCount_[0] = value; return;
    case 0x03: timerCount_[1] = value; return;
    case 0x04:
      UpdateTimers(now);
      if (value & 0x80) {
        flags_ = 0;
        return;
      }
      for (int t = 0; t < 2; ++t) {
        timerMasked_[t] = (value & (t == 0 ? 0x40 : 0x20)) != 0;
        const bool start = (value & (1 << t)) != 0;
        if (start && !timerRunning_[t]) timerStart_[t] = now;
        timerRunning_[t] = start;
      }
      return;
    default: break;
  }
  registers_[reg & 0x1FF] = value;
  OPL3_WriteReg(&Synthesis().chip, reg, value);
  keysDown_ = AnyKeyOn();
  resting_ = false;
  quietFrames_ = 0;
}

bool OplChip::AnyKeyOn() const {
  for (uint16_t channel = 0; channel < 9; ++channel)
    if ((registers_[0xB0 + channel] | registers_[0x1B0 + channel]) & 0x20) return true;
  const uint8_t rhythm = registers_[0xBD];
  return (rhythm & 0x20) != 0 && (rhythm & 0x1F) != 0;
}

void OplChip::SetOutputRate(uint32_t rate) {
  if (rate == outputRate_) return;
  outputRate_ = rate;
  if (!nuked_) return;  // made at the new rate when first needed
  OPL3_Reset(&nuked_->chip, rate);
  // OPL3 mode first: it decides how the other registers are read.
  OPL3_WriteReg(&nuked_->chip, 0x105, registers_[0x105]);
  for (uint16_t reg = 0; reg < 0x200; ++reg)
    if (reg != 0x105 && registers_[reg] != 0) OPL3_WriteReg(&nuked_->chip, reg, registers_[reg]);
}

void OplChip::Render(int16_t* stereo, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    int16_t* frame = stereo + 2 * i;
    if (resting_) {
      frame[0] = frame[1] = 0;
      continue;
    }
    OPL3_GenerateResampled(&nuked_->chip, frame);
    // Half a second of silence with every key off (longer than a period of
    // anything audible): nothing can sound again before the next write.
    // Released operators leave a step or two of offset, not silence.
    if (std::abs(frame[0]) > kSilence || std::abs(frame[1]) > kSilence || keysDown_)
      quietFrames_ = 0;
    else if (++quietFrames_ >= outputRate_ / 2)
      resting_ = true;
    if (wiring_ == Wiring::kLeftOnly) frame[1] = 0;
    if (wiring_ == Wiring::kRightOnly) frame[0] = 0;
  }
}

}  // namespace zeb::platform
