// The FM chips of a sound card on the bus: one OPL3 (Sound Blaster 16), two
// OPL2s for left and right (Sound Blaster Pro) or one OPL2 (AdLib), each
// answering at the ports its card wires to it. A status read costs about a
// microsecond of emulated time, as an ISA bus read did; a register write is
// heard from its place in time on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/opl_chip.h"
#include "zeb/platform/port_bus.h"
#include "zeb/platform/sound_card.h"

namespace zeb::platform {

// Emulated time one status read takes.
constexpr int64_t kOplStatusReadTime = 1000;

class OplDevice : public PortDevice, public AudioSource {
 public:
  // Where the chips answer: ports first .. first + count - 1 reach the chips
  // in chipMask (bit 0 the first chip); a read answers from the lowest.
  struct Window {
    uint16_t first;
    int count;
    unsigned chipMask;
  };
  struct ChipFitting {
    OplChip::Model model;
    OplChip::Wiring wiring;
  };

  OplDevice(const Board& board, std::vector<ChipFitting> chips, std::vector<Window> windows);
  ~OplDevice() override;

  uint8_t In(uint16_t port) override;
  uint8_t InRepeated(uint16_t port, int times) override;
  void Out(uint16_t port, uint8_t value) override;

  OplChip& chip(size_t index) { return *chips_[index]; }
  size_t chipCount() const { return chips_.size(); }

 protected:
  void Render(int16_t* stereo, int frames) override;

 private:
  const Window* Find(uint16_t port) const;
  // What a read at the port answers now.
  uint8_t Status(const Window& window, uint16_t port);
  PortBus& bus_;
  Clock& clock_;
  AudioMixer& mixer_;
  std::vector<std::unique_ptr<OplChip>> chips_;
  std::vector<Window> windows_;
  std::vector<int16_t> scratch_;
};

}  // namespace zeb::platform
