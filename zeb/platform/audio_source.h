// Sound that devices make, and the sum of it that the audio output plays.
//
// How a device becomes audible: derive from AudioSource, write its present
// output in Render (stereo frames at mixer.rate(), interleaved left, right),
// Attach it to the mixer (constructor) and Detach it (destructor). Before
// every change of state that alters the sound (a DAC value, a chip
// register), call CatchUp(clock.Now()): the frames before that moment are
// rendered with the old state and kept until the mixer takes them, so a
// change lands at its place in emulated time, to the frame. A chip that
// renders in blocks (an FM synthesiser) gets all frames since its last
// catch-up in one Render call.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb::platform {

class AudioMixer;

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Renders with the present state every frame that lies before now.
  void CatchUp(int64_t now);

 protected:
  // Writes frames stereo frames of the present output.
  virtual void Render(int16_t* stereo, int frames) = 0;
  // Inside Render: the index of the first frame it writes (for a source
  // whose output is a function of time; mixer.TimeOfFrame gives its time).
  int64_t firstFrameToRender() const { return renderedFrames_; }

 private:
  friend class AudioMixer;
  void RenderUntil(int64_t frame);
  AudioMixer* mixer_ = nullptr;
  std::vector<int16_t> pending_;  // rendered, not yet mixed
  int64_t renderedFrames_ = 0;    // frame index after the last rendered one
};

class AudioMixer {
 public:
  explicit AudioMixer(int rate) : rate_(rate) {}
  int rate() const { return rate_; }
  // A new output rate; the sources start afresh at the frame of now.
  void SetRate(int rate, int64_t now);

  void Attach(AudioSource* source);
  void Detach(AudioSource* source);

  // The first frame at or after emulated time t, and the time of a frame.
  int64_t FrameAt(int64_t time) const;
  int64_t TimeOfFrame(int64_t frame) const;
  // Frames mixed so far; the next Mix starts there.
  int64_t mixedFrames() const { return mixed_; }

  // Sums the next frames of every source into out (stereo, clipped).
  void Mix(int16_t* out, int frames);

 private:
  int rate_;
  int64_t mixed_ = 0;
  std::vector<AudioSource*> sources_;
  std::vector<int32_t> sum_;
};

}  // namespace zeb::platform
