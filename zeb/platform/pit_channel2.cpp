#include "zeb/platform/pit_channel2.h"

#include <algorithm>
#include <cmath>

#include "zeb/platform/clock.h"
#include "zeb/platform/pit.h"

namespace zeb::platform {

namespace {

using Wide = __int128;

double TicksIn(int64_t nanoseconds) {
  return static_cast<double>(nanoseconds) * static_cast<double>(kPitInputHz) / static_cast<double>(kNanosPerSecond);
}

// The first nanosecond at or after a number of ticks.
int64_t NanosOfTicks(Wide ticks) {
  return static_cast<int64_t>((ticks * kNanosPerSecond + kPitInputHz - 1) / kPitInputHz);
}

// Where a wave of count ticks stands at elapsed nanoseconds after its
// origin: whole periods, and the position in the period scaled by
// kNanosPerSecond (exact, so that a long tone does not drift).
struct Position {
  Wide periods;
  Wide scaledTick;
};
Position PositionAt(uint32_t count, int64_t elapsed) {
  const Wide scaled = static_cast<Wide>(std::max<int64_t>(elapsed, 0)) * kPitInputHz;
  const Wide period = static_cast<Wide>(count) * kNanosPerSecond;
  return {scaled / period, scaled % period};
}

}  // namespace

void PitChannel2::Reset() {
  mode_ = 3;
  access_ = 3;
  highByteNext_ = false;
  lowByte_ = 0;
  loaded_ = false;
  gate_ = false;
  count_ = 0;
  wave_ = {};
  next_.reset();
  nextFrom_ = 0;
}

uint32_t PitChannel2::HighTicks(uint32_t count) const { return mode_ == 3 ? (count + 1) / 2 : count - 1; }

const PitChannel2::Wave& PitChannel2::WaveAt(int64_t t) const {
  return next_ && t >= nextFrom_ ? *next_ : wave_;
}

void PitChannel2::Settle(int64_t now) {
  if (next_ && now >= nextFrom_) {
    wave_ = *next_;
    next_.reset();
  }
}

void PitChannel2::Control(uint8_t controlWord, int64_t now) {
  Settle(now);
  const uint8_t access = PitControlAccess(controlWord);
  // Access 0 latches the count for reading; the counting goes on.
  if (access == kPitAccessLatch) return;
  uint8_t mode = PitControlMode(controlWord);
  if (mode > 5) mode = static_cast<uint8_t>(mode - 4);
  mode_ = mode;
  access_ = access;
  highByteNext_ = false;
  loaded_ = false;
  next_.reset();
}

void PitChannel2::WriteCount(uint8_t value, int64_t now) {
  Settle(now);
  uint32_t count = 0;
  if (access_ == kPitAccessLowOnly) {
    count = value;
  } else if (access_ == kPitAccessHighOnly) {
    count = static_cast<uint32_t>(value) << 8;
  } else if (!highByteNext_) {
    lowByte_ = value;
    highByteNext_ = true;
    return;
  } else {
    highByteNext_ = false;
    count = static_cast<uint32_t>(value) << 8 | lowByte_;
  }
  Load(count == 0 ? 65536 : count, now);
}

void PitChannel2::Load(uint32_t count, int64_t now) {
  count_ = count;
  if (!loaded_ || !Running()) {
    // The first count after a control word starts the counting at once; with
    // the gate low it starts at the gate's rise.
    const bool first = !loaded_;
    loaded_ = true;
    if (first) wave_ = {count, now};
    next_.reset();
    return;
  }
  // A running channel takes the new count when the half-cycle (mode 3) or
  // the period (mode 2) in progress ends.
  const Position at = PositionAt(wave_.count, now - wave_.origin);
  const Wide periodStart = at.periods * wave_.count;
  const bool inHighHalf = mode_ == kPitModeSquareWave && at.scaledTick < static_cast<Wide>(HighTicks(wave_.count)) * kNanosPerSecond;
  const Wide endTick = periodStart + (inHighHalf ? HighTicks(wave_.count) : wave_.count);
  nextFrom_ = wave_.origin + NanosOfTicks(endTick);
  // After a high half the new count begins with its low half.
  const int64_t origin = inHighHalf ? nextFrom_ - NanosOfTicks(HighTicks(count)) : nextFrom_;
  next_ = Wave{count, origin};
}

void PitChannel2::SetGate(bool high, int64_t now) {
  Settle(now);
  if (high == gate_) return;
  gate_ = high;
  next_.reset();
  // The rising edge reloads the count and starts a new period.
  if (high && loaded_) wave_ = {count_, now};
}

bool PitChannel2::Output(int64_t now) const {
  if (!Running()) return true;
  const Wave& wave = WaveAt(now);
  const Position at = PositionAt(wave.count, now - wave.origin);
  return at.scaledTick < static_cast<Wide>(HighTicks(wave.count)) * kNanosPerSecond;
}

double PitChannel2::HighTicksBetween(const Wave& wave, int64_t from, int64_t to) const {
  const double count = wave.count;
  const double high = HighTicks(wave.count);
  // High ticks from the start of a period to x ticks after it.
  auto highUpTo = [&](double x) {
    const double periods = std::floor(x / count);
    return periods * high + std::min(x - periods * count, high);
  };
  // Time before the origin (never asked for) would count as high.
  if (to <= wave.origin) return TicksIn(to - from);
  const double before = from < wave.origin ? TicksIn(wave.origin - from) : 0.0;
  from = std::max(from, wave.origin);
  const Position at = PositionAt(wave.count, from - wave.origin);
  const double start = static_cast<double>(at.scaledTick) / static_cast<double>(kNanosPerSecond);
  return before + highUpTo(start + TicksIn(to - from)) - highUpTo(start);
}

double PitChannel2::HighShare(int64_t from, int64_t to) const {
  if (!Running() || to <= from) return 1.0;
  const double total = TicksIn(to - from);
  double high;
  if (!next_ || nextFrom_ >= to)
    high = HighTicksBetween(wave_, from, to);
  else if (nextFrom_ <= from)
    high = HighTicksBetween(*next_, from, to);
  else
    high = HighTicksBetween(wave_, from, nextFrom_) + HighTicksBetween(*next_, nextFrom_, to);
  return std::clamp(high / total, 0.0, 1.0);
}

}  // namespace zeb::platform
