// Emulated time: one clock for the whole machine, in nanoseconds since power-on.
//
// How a device takes part in time: derive from TimedDevice, report the time
// of the next thing it does (an interrupt, a timer running out) from
// NextEventTime, do it in RunEvent, and add it with Clock::Add (the device's
// constructor does this; its destructor calls Remove). The clock runs every
// event in time order while it advances, so an interrupt raised from
// RunEvent runs at its place in time. A device whose state changes in a way
// that moves its next event (a new timer value) just returns the new time
// from NextEventTime: the clock asks again before every step.
//
// Who advances the clock: the audio output, one block of samples at a time
// (on the audio thread with a device, on the main thread with the virtual
// clock), and any device whose access costs time (Advance from inside a port
// access, e.g. a chip's status read). Everything runs under the machine lock
// (pc_hardware.h), so no device needs locks of its own.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace zeb::platform {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

class TimedDevice {
 public:
  virtual ~TimedDevice() = default;
  // Emulated time of the device's next event, kNever for none.
  virtual int64_t NextEventTime() const = 0;
  // Runs the event that fell due; now is its time.
  virtual void RunEvent(int64_t now) = 0;
};

class Clock {
 public:
  int64_t Now() const { return now_; }
  void Add(TimedDevice* device) { devices_.push_back(device); }
  void Remove(TimedDevice* device);
  // Runs every event up to and including target, in order, then stands at
  // target (or stays where it is when it is already further).
  void AdvanceTo(int64_t target);
  void Advance(int64_t nanoseconds) { AdvanceTo(now_ + nanoseconds); }
  // The time of the earliest event of any device, kNever for none.
  int64_t NextEventTime() const;
  // Back to time 0; the devices stay.
  void Reset() { now_ = 0; }

 private:
  int64_t now_ = 0;
  std::vector<TimedDevice*> devices_;
};

}  // namespace zeb::platform
