// The sound card in the emulated PC, chosen by the environment so that users
// and tests reach every path: ZEB_SOUND_CARD = sb16 (the default), sbpro,
// adlib or none; the Sound Blaster's base port is the "A" value of BLASTER
// (hexadecimal, e.g. "A240 I5 D1 T4"), else 220h.
//
// How a device joins a card: write it as one file in zeb/platform (a class
// deriving from PortDevice, and from TimedDevice and AudioSource as needed,
// that maps its ports, adds itself to the clock and attaches itself to the
// mixer in its constructor and undoes that in its destructor), then add one
// line to the card's list in sound_card.cpp:
//     Add<MyChip>(board, 0x388);
// The Board gives a device everything it may plug into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/clock.h"
#include "zeb/platform/pic.h"
#include "zeb/platform/port_bus.h"

namespace zeb::platform {

enum class SoundCardKind { kSb16, kSbPro, kAdlib, kNone };

struct SoundCardChoice {
  SoundCardKind kind = SoundCardKind::kSb16;
  uint16_t basePort = 0x220;
};

// Reads the two variables (null when unset); an unknown card name gives the
// default card.
SoundCardChoice ChooseSoundCard(const char* card, const char* blaster);

// The machine's sockets for a device.
struct Board {
  PortBus& ports;
  Clock& clock;
  Pic& pic;
  AudioMixer& mixer;
};

class SoundCard {
 public:
  SoundCard(const Board& board, SoundCardChoice choice);
  SoundCardChoice choice() const { return choice_; }

  // The device of a type on this card, null when it has none (tests).
  template <typename Device>
  Device* Find() const {
    for (const auto& device : devices_)
      if (auto* found = dynamic_cast<Device*>(device.get())) return found;
    return nullptr;
  }

 private:
  template <typename Device, typename... Arguments>
  void Add(const Board& board, Arguments&&... arguments) {
    devices_.push_back(std::make_unique<Device>(board, std::forward<Arguments>(arguments)...));
  }
  SoundCardChoice choice_;
  std::vector<std::unique_ptr<PortDevice>> devices_;
};

}  // namespace zeb::platform
