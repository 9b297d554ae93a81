// The Sound Blaster's digital sound processor, as far as direct output goes:
// reset at base+6 (answered by AAh at base+0Ah), the write port base+0Ch
// with its busy bit 7, the read-status port base+0Eh, and the commands
// D1h speaker on, D3h speaker off, 10h direct output (the next byte is the
// DAC value, held until the next one) and E1h version. Other commands are
// taken and ignored. The DAC is heard while the speaker is on, unsigned
// 8-bit with 128 as the zero line, on both channels.
#pragma once

#include <cstdint>
#include <deque>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/port_bus.h"
#include "zeb/platform/sound_card.h"

namespace zeb::platform {

class SoundBlasterDsp : public PortDevice, public AudioSource {
 public:
  // version: the major and minor number the E1h command reports.
  SoundBlasterDsp(const Board& board, uint16_t base, uint16_t version);
  ~SoundBlasterDsp() override;

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  bool speakerOn() const { return speakerOn_; }
  uint8_t dac() const { return dac_; }
  // Bytes sent with the direct-output command since power-on (tests).
  uint64_t directBytes() const { return directBytes_; }

 protected:
  void Render(int16_t* stereo, int frames) override;

 private:
  void Command(uint8_t value);
  Board board_;
  uint16_t base_;
  uint16_t version_;
  bool resetHigh_ = false;
  bool speakerOn_ = false;
  uint8_t dac_ = 0x80;
  uint8_t awaitingData_ = 0;  // the command whose data byte comes next
  std::deque<uint8_t> readData_;
  uint8_t lastRead_ = 0xFF;
  uint64_t directBytes_ = 0;
};

}  // namespace zeb::platform
