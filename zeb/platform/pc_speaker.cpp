/*
 * Emulates the speaker behind port 61h. It maps that port, joins the mixer and has timer channel 2
 * catch its sound up before each change, and the destructor undoes all three. Writes keep the low
 * four bits and drive channel 2's gate; rendering plays channel 2's output while bit 1 is set.
 */
#include "zeb/platform/pc_speaker.h"

#include <algorithm>
#include <cmath>

namespace zeb::platform {

PcSpeaker::PcSpeaker(PortBus& bus, Clock& clock, AudioMixer& mixer, Pit& pit)
    : bus_(bus), clock_(clock), mixer_(mixer), pit_(pit) {
  bus_.Map(kPortB, 1, this);
  mixer_.Attach(this);
  pit_.ListenToChannel2(this);
}

PcSpeaker::~PcSpeaker() {
  pit_.ListenToChannel2(nullptr);
  mixer_.Detach(this);
  bus_.Unmap(this);
}

void PcSpeaker::Reset() { Out(kPortB, 0); }

uint8_t PcSpeaker::In(uint16_t port) {
  (void)port;
  const bool output = pit_.channel2().Output(clock_.Now());
  return static_cast<uint8_t>(portB_ | (output ? kPortBTimer2Output : 0));
}

void PcSpeaker::Out(uint16_t port, uint8_t value) {
  (void)port;
  // Frames before this write must render with the old bits and gate, so they are caught up first.
  CatchUp(clock_.Now());
  portB_ = value & kPortBWritableBits;
  pit_.channel2().SetGate((portB_ & kPortBTimer2Gate) != 0, clock_.Now());
}

void PcSpeaker::Render(int16_t* stereo, int frames) {
  if ((portB_ & kPortBSpeakerData) == 0) {
    std::fill(stereo, stereo + 2 * frames, int16_t{0});
    return;
  }
  const PitChannel2& channel = pit_.channel2();
  const int64_t first = firstFrameToRender();
  int64_t from = mixer_.TimeOfFrame(first);
  for (int i = 0; i < frames; ++i) {
    const int64_t to = mixer_.TimeOfFrame(first + i + 1);
    const double high = channel.HighShare(from, to);
    // A high share of 1, 0.5 or 0 gives +8192, 0 or -8192; a stopped channel reports 1, which
    // holds a steady +8192.
    const auto level = static_cast<int16_t>(std::lround(kSpeakerLevel * (2 * high - 1)));
    stereo[2 * i] = stereo[2 * i + 1] = level;
    from = to;
  }
}

}  // namespace zeb::platform
