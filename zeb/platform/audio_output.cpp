#include "zeb/platform/audio_output.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/stderr_capture.h"

namespace zeb::platform {

namespace {

constexpr int kBlockFrames = 512;

SDL_AudioDeviceID device = 0;
std::thread pacer;
std::atomic<bool> pacerStop{false};

void DeviceCallback(void*, Uint8* stream, int bytes) {
  Hardware().RenderBlock(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

bool TryOpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kDefaultOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = DeviceCallback;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device != 0 && have.freq != 44100 && have.freq != 48000) {
    // Another rate of the device: SDL converts from ours.
    SDL_CloseAudioDevice(device);
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Hardware().SetTimeSource(TimeSource::kAudioThread, have.freq);
  SDL_PauseAudioDevice(device, 0);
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

}  // namespace

void StartPacedAudio(double speed) {
  StopAudio();
  Hardware().SetTimeSource(TimeSource::kAudioThread, kDefaultOutputRate);
  pacerStop = false;
  pacer = std::thread(RunPacer, speed);
}

void StartAudio() {
  const char* clock = std::getenv("ZEB_CLOCK");
  if (clock != nullptr && std::strcmp(clock, "virtual") == 0) return;
  if (!OpenDevice()) StartPacedAudio(1.0);
}

void StopAudio() {
  if (device != 0) {
    // Not under the machine lock: closing waits for the callback, which takes it.
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (pacer.joinable()) {
    pacerStop = true;
    pacer.join();
  }
  Hardware().SetTimeSource(TimeSource::kVirtual, Hardware().mixer.rate());
}

}  // namespace zeb::platform
