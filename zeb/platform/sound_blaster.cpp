/*
 * Emulates the Sound Blaster DSP's direct-output path: Out decodes the reset and command ports,
 * Command keeps the state of a two-byte command across writes, In hands queued answers out one
 * byte at a time, and Render turns the held DAC value into a constant level. Each change to what
 * is heard calls CatchUp first, so the samples up to now keep the old state.
 */
#include "zeb/platform/sound_blaster.h"

namespace zeb::platform {

SoundBlasterDsp::SoundBlasterDsp(const Board& board, uint16_t base, uint16_t version)
    : board_(board), base_(base), version_(version) {
  board_.ports.Map(static_cast<uint16_t>(base + 0x06), 1, this);
  board_.ports.Map(static_cast<uint16_t>(base + 0x0A), 1, this);
  board_.ports.Map(static_cast<uint16_t>(base + 0x0C), 1, this);
  board_.ports.Map(static_cast<uint16_t>(base + 0x0E), 1, this);
  board_.mixer.Attach(this);
}

SoundBlasterDsp::~SoundBlasterDsp() {
  board_.ports.Unmap(this);
  board_.mixer.Detach(this);
}

uint8_t SoundBlasterDsp::In(uint16_t port) {
  switch (port - base_) {
    case 0x0A:
      if (!readData_.empty()) {
        lastRead_ = readData_.front();
        readData_.pop_front();
      }
      // With the queue empty, the last byte read is repeated, FFh before any.
      return lastRead_;
    case 0x0C:
      // Always ready for the next byte: bit 7 clear.
      return 0x7F;
    case 0x0E:
      return readData_.empty() ? 0x7F : 0xFF;
    default:
      return 0xFF;
  }
}

void SoundBlasterDsp::Out(uint16_t port, uint8_t value) {
  switch (port - base_) {
    case 0x06:
      // The reset is the falling edge after a 1.
      if (value & 1) {
        resetHigh_ = true;
      } else if (resetHigh_) {
        resetHigh_ = false;
        CatchUp(board_.clock.Now());
        speakerOn_ = false;
        dac_ = 0x80;
        awaitingData_ = 0;
        // Pending answers are dropped, leaving only the AAh that follows a reset.
        readData_.assign(1, 0xAA);
      }
      break;
    case 0x0C:
      Command(value);
      break;
    default:
      break;
  }
}

void SoundBlasterDsp::Command(uint8_t value) {
  if (awaitingData_ == 0x10) {
    awaitingData_ = 0;
    CatchUp(board_.clock.Now());
    dac_ = value;
    ++directBytes_;
    return;
  }
  // Any command byte cancels a direct-output command still waiting for its data.
  awaitingData_ = 0;
  switch (value) {
    case 0x10:
      awaitingData_ = 0x10;
      break;
    case 0xD1:
    case 0xD3:
      CatchUp(board_.clock.Now());
      speakerOn_ = value == 0xD1;
      break;
    case 0xE1:
      // Major number first: version 0405h answers 04h, then 05h.
      readData_.push_back(static_cast<uint8_t>(version_ >> 8));
      readData_.push_back(static_cast<uint8_t>(version_));
      break;
    default:
      break;
  }
}

void SoundBlasterDsp::Render(int16_t* stereo, int frames) {
  // For example, DAC FFh gives 127 * 256 = 32512 and 00h gives -32768, both within int16.
  const int16_t level = speakerOn_ ? static_cast<int16_t>((dac_ - 128) * 256) : 0;
  for (int i = 0; i < 2 * frames; ++i) stereo[i] = level;
}

}  // namespace zeb::platform
