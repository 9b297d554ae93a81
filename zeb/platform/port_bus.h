// The ISA bus: routes the program's port reads and writes to the device that
// answers at a port. A port no device answers reads FFh; writes to it go
// nowhere.
//
// How a device plugs in: derive from PortDevice and Map the ports it answers
// (one range or several) from its constructor; Unmap in its destructor.
// In and Out receive the full port number, so a device at a movable base
// (the Sound Blaster) subtracts its base itself. A word access is two byte
// accesses, low byte at the port, high byte at port + 1.
//
// Before a write that changes what the device sounds like, an audio source
// calls AudioSource::CatchUp (audio_source.h) so the change is heard at its
// place in time. A read that costs time on real hardware may advance the
// clock (Clock::Advance) from In.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zeb::platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  // The last of times reads in a row (a delay loop on a status port), FFh
  // for none. A device may take them faster than one by one, as long as
  // the answer, the time they cost and the events that run meanwhile stay
  // those of single reads.
  virtual uint8_t InRepeated(uint16_t port, int times) {
    uint8_t value = 0xFF;
    for (int i = 0; i < times; ++i) value = In(port);
    return value;
  }
};

class PortBus {
 public:
  // The device answers ports first .. first + count - 1. A later mapping of
  // the same port wins.
  void Map(uint16_t first, int count, PortDevice* device);
  void Unmap(PortDevice* device);

  uint8_t In(uint16_t port);
  uint8_t InRepeated(uint16_t port, int times);
  void Out(uint16_t port, uint8_t value);

 private:
  struct Range {
    uint16_t first;
    int count;
    PortDevice* device;
  };
  // The device at each port, in pages of 256 ports made for the pages that
  // have one: a program polls a chip's status port tens of times per
  // register it writes, so the lookup is two indexings. Built again from
  // the ranges at every Map and Unmap.
  using Page = std::array<PortDevice*, 256>;
  PortDevice* Find(uint16_t port) const {
    const Page* page = pages_[port >> 8].get();
    return page != nullptr ? (*page)[port & 0xFF] : nullptr;
  }
  void Rebuild();
  std::vector<Range> ranges_;  // newest first
  std::array<std::unique_ptr<Page>, 256> pages_;
};

}  // namespace zeb::platform
