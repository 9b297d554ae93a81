/*
 * Emulates timer channel 0 as a clocked device: the clock calls RunEvent at NextEventTime, which
 * applies any pending reload, schedules the next expiry and raises IRQ 0. Writes meant for channel
 * 2 go to PitChannel2 after its listener catches up. Channel 0's reload arrives low byte, then
 * high byte.
 */
#include "zeb/platform/pit.h"

namespace zeb::platform {

Pit::Pit(PortBus& bus, Clock& clock, Pic& pic) : bus_(bus), clock_(clock), pic_(pic) {
  bus_.Map(kPitChannel0Port, kPitPortCount, this);
  clock_.Add(this);
  Reset();
}

Pit::~Pit() {
  bus_.Unmap(this);
  clock_.Remove(this);
}

void Pit::Reset() {
  reload_ = 65536;
  pendingReload_ = 0;
  highByteNext_ = false;
  remainder_ = 0;
  channel2_.Reset();
  nextFire_ = clock_.Now();
  ScheduleNext();
}

void Pit::ScheduleNext() {
  // period = reload / input clock, kept exact with the carried remainder.
  const int64_t scaled = static_cast<int64_t>(reload_) * kNanosPerSecond + remainder_;
  // For a reload of 65,536, 65,536 × 10^9 / 1,193,182 gives 54,925,401 ns, with 184,018 carried
  // into the next period: about 18.2 interrupts per second.
  nextFire_ += scaled / kPitInputHz;
  remainder_ = scaled % kPitInputHz;
}

void Pit::RunEvent(int64_t now) {
  (void)now;
  if (pendingReload_ != 0) {
    // Swapping before ScheduleNext makes the new reload time the period that starts now.
    reload_ = pendingReload_;
    pendingReload_ = 0;
  }
  ScheduleNext();
  pic_.Raise(0);
}

uint8_t Pit::In(uint16_t port) {
  (void)port;
  return 0xFF;
}

void Pit::Out(uint16_t port, uint8_t value) {
  const bool forChannel2 =
      port == kPitChannel2Port || (port == kPitControlPort && PitControlChannel(value) == 2);
  if (forChannel2) {
    if (channel2Listener_ != nullptr) channel2Listener_->CatchUp(clock_.Now());
    if (port == kPitChannel2Port)
      channel2_.WriteCount(value, clock_.Now());
    else
      channel2_.Control(value, clock_.Now());
    return;
  }
  if (port == kPitControlPort) {
    // A control word restarts the low/high sequence; the mode stays the BIOS's.
    if (PitControlChannel(value) == 0) highByteNext_ = false;
    return;
  }
  if (port != kPitChannel0Port) return;
  if (!highByteNext_) {
    lowByte_ = value;
    highByteNext_ = true;
    return;
  }
  highByteNext_ = false;
  const uint32_t count = static_cast<uint32_t>(value) << 8 | lowByte_;
  pendingReload_ = count == 0 ? 65536 : count;
}

}  // namespace zeb::platform
