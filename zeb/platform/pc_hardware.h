// The PC's hardware behind pc_io.h: the port bus with the timer, the
// interrupt controllers and the speaker on the main board, the sound card,
// emulated time, the BIOS data area, and the sum of the speaker's and the
// card's sound for the audio output.
// One instance per process, reached through Hardware().
//
// One lock guards all of it. Port accesses, vector and BIOS-byte accesses
// and the advance of time (with the interrupt handlers that run inside it)
// each hold the lock, on whichever thread they happen; it is recursive, so a
// handler's own port accesses go through. Devices need no locks of their own.
//
// A main-board device (the real-time clock, say) is one more member here,
// constructed with the bus, the clock and the interrupt controller, and put
// into its power-on state in PowerOn.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "zeb/platform/audio_source.h"
#include "zeb/platform/clock.h"
#include "zeb/platform/pc_speaker.h"
#include "zeb/platform/pic.h"
#include "zeb/platform/pit.h"
#include "zeb/platform/port_bus.h"
#include "zeb/platform/rtc.h"
#include "zeb/platform/sound_card.h"
#include "zeb/platform/wav_sink.h"

namespace zeb::platform {

// How emulated time moves.
enum class TimeSource {
  // Only when the program waits (KeyWaiting, Delay), by fixed steps: tests
  // and offline rendering, deterministic and as fast as the CPU allows.
  kVirtual,
  // Only when the program waits, by as much as it waited on the wall clock:
  // a run with a person before anything is played, with no thread yet.
  kWallClock,
  // A thread (an audio device's callback, or a pacer at a set speed without
  // one) renders blocks of sound, and time follows.
  kAudioThread,
};

constexpr int kDefaultOutputRate = 44100;
// How far one wait of the program moves the virtual clock.
constexpr int64_t kVirtualWaitStep = kNanosPerSecond / 1000;

class PcHardware {
 public:
  PcHardware();
  std::recursive_mutex mutex;
  Clock clock;
  PortBus bus;
  Pic pic{bus};
  Pit pit{bus, clock, pic};
  Rtc rtc{bus, clock, pic};
  AudioMixer mixer{kDefaultOutputRate};
  PcSpeaker speaker{bus, clock, mixer, pit};
  uint8_t biosData[256] = {};
  std::unique_ptr<SoundCard> card;
  WavSink recording;

  // Power-on state for one run of the program: vectors, timer, controllers
  // and BIOS data as the BIOS leaves them, the card from ZEB_SOUND_CARD and
  // BLASTER (none when withSoundCard is false: a run that plays nothing
  // need not build one), and a recording to ZEB_AUDIO_FILE when it is set.
  void PowerOn(bool withSoundCard = true);
  // Ends the recording and removes the card.
  void PowerOff();

  TimeSource timeSource() const { return timeSource_; }
  void SetTimeSource(TimeSource source, int outputRate);

  // What starts the audio output when the program first plays (installs a
  // handler of its own on the timer or the clock interrupt); called once,
  // on the program's thread. nullptr for nothing.
  void StartPlaybackWith(void (*starter)()) { playbackStarter_ = starter; }
  void StartPlayback();

  // Renders the next frames of sound (stereo), advancing time over them and
  // running the interrupts that fall due on the way; for audio threads.
  void RenderBlock(int16_t* stereo, int frames);
  // Advances the virtual clock and records the sound of the time passed.
  void PassVirtualTime(int64_t nanoseconds);

 private:
  // The main board as the BIOS leaves it.
  void ResetBoard();
  void DrainToNow();
  TimeSource timeSource_ = TimeSource::kVirtual;
  std::atomic<void (*)()> playbackStarter_{nullptr};
};

PcHardware& Hardware();

// The program's short waits, for the time emulated and, unless the clock is
// virtual, for the same time on the wall clock (DOS delay()).
void Delay(int milliseconds);
// A busy-waiting program's turn to let time pass: one step of the virtual
// clock, or a short sleep on the wall clock.
void IdleWait();

// Power-on and power-off around one run of the program.
void PowerOn(bool withSoundCard = true);
void PowerOff();

}  // namespace zeb::platform
