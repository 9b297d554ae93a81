/*
 * Sources render on demand into their pending buffers, and the mixer drains them in step. CatchUp
 * turns an emulated time into a frame and renders up to it. Mix renders every source to mixed_
 * plus frames, takes that many frames from the front of each buffer and advances mixed_. Attach
 * and SetRate start each source at mixed_, so pending always begins at the next frame to mix.
 */
#include "zeb/platform/audio_source.h"

#include <algorithm>
#include <cstddef>

#include "zeb/platform/clock.h"

namespace zeb::platform {

void AudioSource::CatchUp(int64_t now) {
  if (mixer_ != nullptr) RenderUntil(mixer_->FrameAt(now));
}

void AudioSource::RenderUntil(int64_t frame) {
  const int64_t count = frame - renderedFrames_;
  // A frame at or before renderedFrames_ adds nothing.
  if (count <= 0) return;
  const size_t old = pending_.size();
  pending_.resize(old + static_cast<size_t>(count) * 2);
  Render(pending_.data() + old, static_cast<int>(count));
  renderedFrames_ = frame;
}

// Rounds up, in 128 bits so that time * rate cannot overflow: 10 ns at 48000 Hz gives frame 1.
int64_t AudioMixer::FrameAt(int64_t time) const {
  const __int128 scaled = static_cast<__int128>(time) * rate_;
  return static_cast<int64_t>((scaled + kNanosPerSecond - 1) / kNanosPerSecond);
}

// Also rounds up: frame 1 at 48000 Hz is 20834 ns.
int64_t AudioMixer::TimeOfFrame(int64_t frame) const {
  const __int128 scaled = static_cast<__int128>(frame) * kNanosPerSecond;
  return static_cast<int64_t>((scaled + rate_ - 1) / rate_);
}

void AudioMixer::SetRate(int rate, int64_t now) {
  rate_ = rate;
  mixed_ = FrameAt(now);
  for (AudioSource* source : sources_) {
    // Frames rendered but not yet mixed are dropped.
    source->pending_.clear();
    source->renderedFrames_ = mixed_;
  }
}

void AudioMixer::Attach(AudioSource* source) {
  source->mixer_ = this;
  source->pending_.clear();
  source->renderedFrames_ = mixed_;
  sources_.push_back(source);
}

void AudioMixer::Detach(AudioSource* source) {
  std::erase(sources_, source);
  source->mixer_ = nullptr;
}

void AudioMixer::Mix(int16_t* out, int frames) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  if (sources_.size() == 1) {
    // The common case needs no sum.
    AudioSource& source = *sources_.front();
    source.RenderUntil(mixed_ + frames);
    std::copy_n(source.pending_.begin(), samples, out);
    source.pending_.erase(source.pending_.begin(), source.pending_.begin() + static_cast<std::ptrdiff_t>(samples));
  } else {
    sum_.assign(samples, 0);
    for (AudioSource* source : sources_) {
      source->RenderUntil(mixed_ + frames);
      for (size_t i = 0; i < samples; ++i) sum_[i] += source->pending_[i];
      source->pending_.erase(source->pending_.begin(), source->pending_.begin() + static_cast<std::ptrdiff_t>(samples));
    }
    // Sums in 32 bits, then clips: two sources at 20000 give 32767.
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(sum_[i], -32768, 32767));
  }
  mixed_ += frames;
}

}  // namespace zeb::platform
