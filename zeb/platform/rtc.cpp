/*
 * Emulates the CMOS clock's periodic interrupt: port 70h selects one of 64 registers and 71h reads
 * or writes it, and the clock calls RunEvent at each tick, which sets the flags of register 0Ch
 * and raises IRQ 8. A write that switches the interrupt on schedules the first tick one period
 * from then, and reading 0Ch clears its flags.
 */
#include "zeb/platform/rtc.h"

#include <algorithm>

namespace zeb::platform {

namespace {

constexpr uint8_t kRateRegister = 0x0A;
constexpr uint8_t kControlRegister = 0x0B;
constexpr uint8_t kFlagRegister = 0x0C;
constexpr uint8_t kValidRegister = 0x0D;
constexpr uint8_t kPeriodicEnable = 0x40;
constexpr uint8_t kPeriodicFlag = 0x40;
constexpr uint8_t kInterruptFlag = 0x80;
constexpr int64_t kBaseHz = 32768;

}  // namespace

Rtc::Rtc(PortBus& bus, Clock& clock, Pic& pic) : bus_(bus), clock_(clock), pic_(pic) {
  bus_.Map(0x70, 2, this);
  clock_.Add(this);
  Reset();
}

Rtc::~Rtc() {
  bus_.Unmap(this);
  clock_.Remove(this);
}

void Rtc::Reset() {
  std::fill(std::begin(registers_), std::end(registers_), 0);
  registers_[kRateRegister] = 0x26;     // 32,768 Hz time base, 1,024 Hz periodic rate
  registers_[kControlRegister] = 0x02;  // 24-hour mode
  registers_[kValidRegister] = 0x80;    // battery good
  index_ = 0;
  nextTick_ = kNever;
}

int64_t Rtc::Period() const {
  const int rate = registers_[kRateRegister] & 0x0F;
  if (rate == 0) return 0;
  // Rates 1 and 2 repeat 7 and 8 (256 and 128 Hz) on the chip.
  const int shift = rate <= 2 ? rate + 6 : rate - 1;
  // Rate 6, the reset value, gives shift 5: 1e9 * 32 / 32768 = 976,562 ns, about 1,024 Hz; rate 1
  // gives shift 7, 3,906,250 ns or 256 Hz.
  return (kNanosPerSecond << shift) / kBaseHz;
}

uint8_t Rtc::In(uint16_t port) {
  if (port != 0x71) return 0xFF;
  const uint8_t value = registers_[index_];
  if (index_ == kFlagRegister) registers_[kFlagRegister] = 0;
  return value;
}

void Rtc::Out(uint16_t port, uint8_t value) {
  if (port == 0x70) {
    // Bits 7 and 6 are dropped, the NMI mask among them, so the index always stays within the 64
    // registers.
    index_ = value & 0x3F;
    return;
  }
  if (index_ == kFlagRegister || index_ == kValidRegister) return;  // read-only
  const bool wasOn = (registers_[kControlRegister] & kPeriodicEnable) != 0 && Period() != 0;
  registers_[index_] = value;
  const bool isOn = (registers_[kControlRegister] & kPeriodicEnable) != 0 && Period() != 0;
  // A rate change while the interrupt stays on keeps the tick already scheduled; the new period
  // applies from the next RunEvent.
  if (isOn && !wasOn) {
    nextTick_ = clock_.Now() + Period();
  } else if (!isOn) {
    nextTick_ = kNever;
  }
}

int64_t Rtc::NextEventTime() const { return nextTick_; }

void Rtc::RunEvent(int64_t now) {
  (void)now;
  // Adding to the scheduled time rather than to now keeps the ticks on a fixed grid.
  nextTick_ += Period();
  registers_[kFlagRegister] |= kPeriodicFlag | kInterruptFlag;
  pic_.Raise(8);
}

}  // namespace zeb::platform
