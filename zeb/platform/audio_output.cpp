#include "zeb/platform/audio_output.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/sdl_library.h"
#include "zeb/platform/stderr_capture.h"

namespace zeb::platform {

namespace {

constexpr int kBlockFrames = 512;

const SdlAudioLibrary* sdl = nullptr;
SDL_AudioDeviceID device = 0;
std::thread pacer;
std::atomic<bool> pacerStop{false};
// Set from a signal handler, hence lock-free.
std::atomic<bool> silenced{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void DeviceCallback(void*, Uint8* stream, int bytes) {
  if (silenced.load()) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  Hardware().RenderBlock(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

bool TryOpenDevice() {
  sdl = LoadSdlAudio();
  if (sdl == nullptr) return false;
  // SDL's own handlers would turn SIGINT and SIGTERM into events that nobody
  // reads: the process would no longer end on them.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kDefaultOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = DeviceCallback;
  SDL_AudioSpec have{};
  device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device != 0 && have.freq != 44100 && have.freq != 48000) {
    // Another rate of the device: SDL converts from ours.
    sdl->CloseAudioDevice(device);
    device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device == 0) {
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Hardware().SetTimeSource(TimeSource::kAudioThread, have.freq);
  sdl->PauseAudioDevice(device, 0);
  return true;
}

bool OpenDevice() {
  // The audio libraries explain at length on stderr that a machine has no
  // sound card; without a device that is no news, so it is dropped. With
  // one, whatever they said is passed on.
  StderrCapture capture;
  capture.Begin();
  const bool opened = TryOpenDevice();
  if (opened)
    capture.End();
  else
    capture.Discard();
  return opened;
}

void RunPacer(double speed) {
  PcHardware& hardware = Hardware();
  const int rate = kDefaultOutputRate;
  const auto start = std::chrono::steady_clock::now();
  int64_t rendered = 0;
  int16_t block[2 * kBlockFrames];
  while (!pacerStop.load()) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const int64_t due = static_cast<int64_t>(elapsed.count() * speed * rate);
    while (rendered < due && !pacerStop.load()) {
      const int frames = static_cast<int>(std::min<int64_t>(due - rendered, kBlockFrames));
      hardware.RenderBlock(block, frames);
      rendered += frames;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool VirtualClockChosen() {
  const char* clock = std::getenv("ZEB_CLOCK");
  return clock != nullptr && std::strcmp(clock, "virtual") == 0;
}

}  // namespace

void StartPacedAudio(double speed) {
  StopAudio();
  Hardware().SetTimeSource(TimeSource::kAudioThread, kDefaultOutputRate);
  pacerStop = false;
  pacer = std::thread(RunPacer, speed);
}

void StartAudioWhenPlayed() {
  if (VirtualClockChosen()) return;
  Hardware().SetTimeSource(TimeSource::kWallClock, kDefaultOutputRate);
  Hardware().StartPlaybackWith(StartAudio);
}

void StartAudio() {
  if (VirtualClockChosen()) return;
  if (!OpenDevice()) StartPacedAudio(1.0);
}

void StopAudio() {
  Hardware().StartPlaybackWith(nullptr);
  if (device != 0) {
    // Not under the machine lock: closing waits for the callback, which takes it.
    sdl->CloseAudioDevice(device);
    device = 0;
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (pacer.joinable()) {
    pacerStop = true;
    pacer.join();
  }
  Hardware().SetTimeSource(TimeSource::kVirtual, Hardware().mixer.rate());
}

void SilenceAudioFromSignal() {
  silenced = true;
  pacerStop = true;
}

}  // namespace zeb::platform
