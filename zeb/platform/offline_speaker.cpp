/*
 * Renders speaker sound on a board of its own: Wait moves its own clock, then mixes up to that
 * time, keeping only the left channel.
 */
#include "zeb/platform/offline_speaker.h"

#include <algorithm>

namespace zeb::platform {

OfflineSpeaker::OfflineSpeaker(int rate) : mixer_(rate) {
  pic_.Reset();
  pit_.Reset();
  speaker_.Reset();
}

void OfflineSpeaker::Wait(int64_t nanoseconds) {
  clock_.Advance(nanoseconds);
  int16_t block[2 * 1024];
  for (;;) {
    // Frames owed are those up to now minus those already mixed; 2500 owed take three blocks
    // (1024, 1024, 452).
    const int64_t due = mixer_.FrameAt(clock_.Now()) - mixer_.mixedFrames();
    if (due <= 0) return;
    const int frames = static_cast<int>(std::min<int64_t>(due, 1024));
    mixer_.Mix(block, frames);
    for (int i = 0; i < frames; ++i) sound_.push_back(block[2 * i]);
  }
}

}  // namespace zeb::platform
