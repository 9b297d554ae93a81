#include "zeb/platform/sb_mixer.h"

#include <algorithm>

namespace zeb::platform {

SbMixer::SbMixer(const Board& board, uint16_t basePort) : bus_(board.ports), indexPort_(basePort + 4) {
  Reset();
  bus_.Map(indexPort_, 2, this);
}

SbMixer::~SbMixer() { bus_.Unmap(this); }

void SbMixer::Reset() {
  std::fill(std::begin(registers_), std::end(registers_), 0);
  // Master, voice and FM volumes at their middle setting, as after a reset.
  registers_[0x04] = 0x99;
  registers_[0x22] = 0x99;
  registers_[0x26] = 0x99;
}

uint8_t SbMixer::In(uint16_t port) { return port == indexPort_ ? 0xFF : registers_[index_]; }

void SbMixer::Out(uint16_t port, uint8_t value) {
  if (port == indexPort_) {
    index_ = value;
    return;
  }
  // Register 0 resets the mixer whatever is written to it.
  if (index_ == 0)
    Reset();
  else
    registers_[index_] = value;
}

}  // namespace zeb::platform
