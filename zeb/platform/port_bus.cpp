#include "zeb/platform/port_bus.h"

#include <algorithm>

namespace zeb::platform {

void PortBus::Map(uint16_t first, int count, PortDevice* device) {
  // Newest first, so that it wins over an older mapping of the same ports.
  ranges_.insert(ranges_.begin(), Range{first, count, device});
}

void PortBus::Unmap(PortDevice* device) {
  std::erase_if(ranges_, [device](const Range& range) { return range.device == device; });
}

PortDevice* PortBus::Find(uint16_t port) const {
  for (const Range& range : ranges_)
    if (port >= range.first && port - range.first < range.count) return range.device;
  return nullptr;
}

uint8_t PortBus::In(uint16_t port) {
  PortDevice* device = Find(port);
  return device != nullptr ? device->In(port) : 0xFF;
}

void PortBus::Out(uint16_t port, uint8_t value) {
  if (PortDevice* device = Find(port)) device->Out(port, value);
}

}  // namespace zeb::platform
