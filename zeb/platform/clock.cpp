#include "zeb/platform/clock.h"

#include <algorithm>

namespace zeb::platform {

void Clock::Remove(TimedDevice* device) { std::erase(devices_, device); }

int64_t Clock::NextEventTime() const {
  int64_t earliest = kNever;
  for (const TimedDevice* device : devices_) earliest = std::min(earliest, device->NextEventTime());
  return earliest;
}

void Clock::AdvanceTo(int64_t target) {
  for (;;) {
    TimedDevice* due = nullptr;
    int64_t dueTime = kNever;
    for (TimedDevice* device : devices_) {
      int64_t t = device->NextEventTime();
      if (t < dueTime) {
        dueTime = t;
        due = device;
      }
    }
    if (due == nullptr || dueTime > target) break;
    // An event may come due while an earlier one runs (a device's access
    // that costs time); it then runs now, never in the past.
    now_ = std::max(now_, dueTime);
    due->RunEvent(now_);
  }
  now_ = std::max(now_, target);
}

}  // namespace zeb::platform
