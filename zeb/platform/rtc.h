// The real-time clock's CMOS at ports 70h (register number; bit 7 is the NMI
// mask) and 71h (data). Only its periodic interrupt matters here: register
// 0Ah sets the rate (the BIOS leaves 1,024 Hz), bit 6 of 0Bh enables it, and
// bit 6 of 0Ch is its flag, cleared by reading the register. It raises
// IRQ 8, which runs vector 70h through the second interrupt controller.
#pragma once

#include <cstdint>

#include "zeb/platform/clock.h"
#include "zeb/platform/pic.h"
#include "zeb/platform/port_bus.h"

namespace zeb::platform {

class Rtc : public PortDevice, public TimedDevice {
 public:
  Rtc(PortBus& bus, Clock& clock, Pic& pic);
  ~Rtc() override;
  // The BIOS's setting: 1,024 Hz, periodic interrupt off.
  void Reset();

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  int64_t NextEventTime() const override;
  void RunEvent(int64_t now) override;

 private:
  // Length of one period at the rate of register 0Ah; 0 when it is off.
  int64_t Period() const;
  PortBus& bus_;
  Clock& clock_;
  Pic& pic_;
  uint8_t index_ = 0;
  uint8_t registers_[64] = {};
  int64_t nextTick_ = kNever;
};

}  // namespace zeb::platform
