// The Sound Blaster Pro-compatible mixer at base + 4 (index) and base + 5
// (data). Its registers hold what is written and read it back, which is how
// programs find it; the volumes are not applied to the sound.
#pragma once

#include <cstdint>

#include "zeb/platform/port_bus.h"
#include "zeb/platform/sound_card.h"

namespace zeb::platform {

class SbMixer : public PortDevice {
 public:
  SbMixer(const Board& board, uint16_t basePort);
  ~SbMixer() override;

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  void Reset();
  PortBus& bus_;
  uint16_t indexPort_;
  uint8_t index_ = 0;
  uint8_t registers_[256] = {};
};

}  // namespace zeb::platform
