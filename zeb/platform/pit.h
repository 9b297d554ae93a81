// The system timer (8253/8254), channel 0: counts the 1,193,182 Hz input
// clock down from its reload value and raises IRQ 0 each time it runs out.
// The reload is written to port 40h, low byte then high byte (the mode the
// BIOS set); 0 stands for 65,536. As on the chip in the BIOS's mode, a new
// reload takes effect when the count in progress runs out.
//
// Channel 2 (port 42h, and control words for it at 43h) is the speaker's
// tone generator (pit_channel2.h). The sound that follows it is caught up
// before each change, as audio_source.h asks.
#pragma once

#include <cstdint>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/clock.h"
#include "zeb/platform/pc_ports.h"
#include "zeb/platform/pic.h"
#include "zeb/platform/pit_channel2.h"
#include "zeb/platform/port_bus.h"

namespace zeb::platform {

class Pit : public PortDevice, public TimedDevice {
 public:
  Pit(PortBus& bus, Clock& clock, Pic& pic);
  ~Pit() override;
  // The BIOS's programming: 65,536, about 18.2 interrupts per second.
  void Reset();

  uint32_t reload() const { return reload_; }
  PitChannel2& channel2() { return channel2_; }
  // The sound made from channel 2's output, caught up before it changes.
  void ListenToChannel2(AudioSource* listener) { channel2Listener_ = listener; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  int64_t NextEventTime() const override { return nextFire_; }
  void RunEvent(int64_t now) override;

 private:
  void ScheduleNext();
  PortBus& bus_;
  Clock& clock_;
  Pic& pic_;
  uint32_t reload_ = 65536;
  uint32_t pendingReload_ = 0;  // 0: none written
  bool highByteNext_ = false;
  uint8_t lowByte_ = 0;
  int64_t nextFire_ = 0;
  // Fraction of a nanosecond carried between periods, in 1/kPitInputHz ns,
  // so that the rate does not drift.
  int64_t remainder_ = 0;
  PitChannel2 channel2_;
  AudioSource* channel2Listener_ = nullptr;
};

}  // namespace zeb::platform
