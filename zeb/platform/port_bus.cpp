#include "zeb/platform/port_bus.h"

#include <algorithm>

namespace zeb::platform {

void PortBus::Map(uint16_t first, int count, PortDevice* device) {
  // Newest first, so that it wins over an older mapping of the same ports.
  ranges_.insert(ranges_.begin(), Range{first, count, device});
  Rebuild();
}

void PortBus::Unmap(PortDevice* device) {
  std::erase_if(ranges_, [device](const Range& range) { return range.device == device; });
  Rebuild();
}

void PortBus::Rebuild() {
  for (auto& page : pages_)
    if (page) page->fill(nullptr);
  // Oldest first: a newer mapping of a port overwrites an older one.
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
    for (int i = 0; i < range->count; ++i) {
      const int port = range->first + i;
      if (port > 0xFFFF) break;
      std::unique_ptr<Page>& page = pages_[port >> 8];
      if (!page) {
        page = std::make_unique<Page>();
        page->fill(nullptr);
      }
      (*page)[port & 0xFF] = range->device;
    }
  }
}

uint8_t PortBus::In(uint16_t port) {
  PortDevice* device = Find(port);
  return device != nullptr ? device->In(port) : 0xFF;
}

uint8_t PortBus::InRepeated(uint16_t port, int times) {
  PortDevice* device = Find(port);
  return device != nullptr ? device->InRepeated(port, times) : 0xFF;
}

void PortBus::Out(uint16_t port, uint8_t value) {
  if (PortDevice* device = Find(port)) device->Out(port, value);
}

}  // namespace zeb::platform
