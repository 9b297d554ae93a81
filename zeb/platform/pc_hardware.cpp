#include "zeb/platform/pc_hardware.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "zeb/platform/little_endian.h"
#include "zeb/platform/pc_io.h"

namespace zeb::platform {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The BIOS's timer interrupt: counts the ticks since midnight at 0040:006C.
void BiosTimerHandler() {
  uint8_t* ticks = Hardware().biosData + 0x6C;
  StoreLe32(ticks, LoadLe32(ticks) + 1);
  OutPort(0x20, 0x20);
}

// The BIOS's real-time clock interrupt: reads status register C, which lets
// the clock interrupt again, and ends the interrupt at both controllers.
void BiosRtcHandler() {
  OutPort(0x70, 0x0C);
  InPort(0x71);
  OutPort(0xA0, 0x20);
  OutPort(0x20, 0x20);
}

}  // namespace

PcHardware::PcHardware() { ResetBoard(); }

PcHardware& Hardware() {
  static PcHardware hardware;
  return hardware;
}

void PcHardware::PowerOn(bool withSoundCard) {
  Lock lock(mutex);
  recording.Close();
  card.reset();
  ResetBoard();
  if (withSoundCard)
    card = std::make_unique<SoundCard>(Board{bus, clock, pic, mixer},
                                       ChooseSoundCard(std::getenv("ZEB_SOUND_CARD"), std::getenv("BLASTER")));
  // The recording starts now: earlier sound is not part of this run. (An
  // audio thread takes every frame itself.)
  if (timeSource_ != TimeSource::kAudioThread) DrainToNow();
  if (const char* path = std::getenv("ZEB_AUDIO_FILE"); path != nullptr && *path != '\0') {
    if (!recording.Open(path, mixer.rate())) std::fprintf(stderr, "zeb: cannot create %s\n", path);
  }
}

void PcHardware::ResetBoard() {
  pic.Reset();
  for (InterruptHandler& vector : pic.vectors) vector = nullptr;
  pic.vectors[0x08] = BiosTimerHandler;
  pic.vectors[0x70] = BiosRtcHandler;
  pit.Reset();
  speaker.Reset();
  rtc.Reset();
  std::fill(std::begin(biosData), std::end(biosData), 0);
}

void PcHardware::PowerOff() {
  Lock lock(mutex);
  if (timeSource_ != TimeSource::kAudioThread) DrainToNow();
  recording.Close();
  card.reset();
}

void PcHardware::SetTimeSource(TimeSource source, int outputRate) {
  Lock lock(mutex);
  // A thread that takes over starts at the present: the sound of the time
  // that passed before (a chip's status reads move the clock) is mixed now.
  if (source == TimeSource::kAudioThread && timeSource_ != TimeSource::kAudioThread) DrainToNow();
  timeSource_ = source;
  if (outputRate != mixer.rate()) mixer.SetRate(outputRate, clock.Now());
}

void PcHardware::RenderBlock(int16_t* stereo, int frames) {
  Lock lock(mutex);
  // The interrupts of this block run at their place in it; the sources
  // render up to each change they make.
  clock.AdvanceTo(mixer.TimeOfFrame(mixer.mixedFrames() + frames));
  mixer.Mix(stereo, frames);
  recording.Write(stereo, frames);
}

void PcHardware::DrainToNow() {
  int16_t block[2 * 1024];
  for (;;) {
    const int64_t due = mixer.FrameAt(clock.Now()) - mixer.mixedFrames();
    if (due <= 0) return;
    const int frames = static_cast<int>(std::min<int64_t>(due, 1024));
    mixer.Mix(block, frames);
    recording.Write(block, frames);
  }
}

void PcHardware::PassVirtualTime(int64_t nanoseconds) {
  Lock lock(mutex);
  clock.Advance(nanoseconds);
  DrainToNow();
}

void PcHardware::StartPlayback() {
  if (void (*starter)() = playbackStarter_.exchange(nullptr)) starter();
}

namespace {

// Waits on the wall clock; emulated time follows unless a thread drives it.
void WaitOnWallClock(PcHardware& hardware, int64_t nanoseconds) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
  if (hardware.timeSource() == TimeSource::kWallClock) hardware.PassVirtualTime(nanoseconds);
}

}  // namespace

void Delay(int milliseconds) {
  if (milliseconds <= 0) return;
  PcHardware& hardware = Hardware();
  const int64_t nanoseconds = milliseconds * (kNanosPerSecond / 1000);
  if (hardware.timeSource() == TimeSource::kVirtual)
    hardware.PassVirtualTime(nanoseconds);
  else
    WaitOnWallClock(hardware, nanoseconds);
}

void IdleWait() {
  PcHardware& hardware = Hardware();
  if (hardware.timeSource() == TimeSource::kVirtual)
    hardware.PassVirtualTime(kVirtualWaitStep);
  else
    WaitOnWallClock(hardware, kNanosPerSecond / 1000);
}

void PowerOn(bool withSoundCard) { Hardware().PowerOn(withSoundCard); }
void PowerOff() { Hardware().PowerOff(); }

// --- pc_io.h ---

uint8_t InPort(uint16_t port) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  return hardware.bus.In(port);
}

uint8_t InPortRepeated(uint16_t port, int times) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  return hardware.bus.InRepeated(port, times);
}

void OutPort(uint16_t port, uint8_t value) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  hardware.bus.Out(port, value);
}

uint16_t InPortWord(uint16_t port) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  const uint8_t low = hardware.bus.In(port);
  return static_cast<uint16_t>(low | hardware.bus.In(static_cast<uint16_t>(port + 1)) << 8);
}

void OutPortWord(uint16_t port, uint16_t value) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  hardware.bus.Out(port, static_cast<uint8_t>(value));
  hardware.bus.Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

InterruptHandler GetVector(int number) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  return number >= 0 && number < 256 ? hardware.pic.vectors[number] : nullptr;
}

void SetVector(int number, InterruptHandler handler) {
  PcHardware& hardware = Hardware();
  // A handler of the program's own on the timer or the clock is how playing
  // begins: the audio output starts then. Not under the lock, as a device's
  // callback takes it.
  if ((number == 0x08 || number == 0x70) && handler != nullptr && handler != BiosTimerHandler &&
      handler != BiosRtcHandler)
    hardware.StartPlayback();
  Lock lock(hardware.mutex);
  if (number >= 0 && number < 256) hardware.pic.vectors[number] = handler;
}

uint8_t GetBiosDataByte(uint16_t offset) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  return offset < sizeof hardware.biosData ? hardware.biosData[offset] : 0;
}

void SetBiosDataByte(uint16_t offset, uint8_t value) {
  PcHardware& hardware = Hardware();
  Lock lock(hardware.mutex);
  if (offset < sizeof hardware.biosData) hardware.biosData[offset] = value;
}

}  // namespace zeb::platform
