// The longest sound of Freedoom's DOOM2.WAD (DSBOSSIT, 141,960 samples at
// 22,050 Hz) played through the whole emulation, as RET plays it: the timer
// interrupt sends each sample to the Sound Blaster's DSP, and the output is
// recorded to a WAV file, on the virtual clock, as fast as the CPU goes.
// Reported: emulated seconds per CPU second (the goal is at least 200).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zeb/platform/little_endian.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/view/sound_player.h"

namespace {

// The samples of a lump of freedoom2.wad.
std::vector<uint8_t> FreedoomSound(const char* name, uint16_t& rate) {
  std::ifstream in("/usr/share/games/doom/freedoom2.wad", std::ios::binary);
  const std::vector<uint8_t> wad((std::istreambuf_iterator<char>(in)), {});
  using zeb::platform::LoadLe32;
  const uint32_t count = LoadLe32(wad.data() + 4), directory = LoadLe32(wad.data() + 8);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = wad.data() + directory + 16 * i;
    const char* lumpName = reinterpret_cast<const char*>(record + 8);
    if (std::string(lumpName, strnlen(lumpName, 8)) != name) continue;
    const uint8_t* lump = wad.data() + LoadLe32(record);
    rate = zeb::platform::LoadLe16(lump + 2);
    return std::vector<uint8_t>(lump + 8, lump + 8 + LoadLe32(lump + 4));
  }
  return {};
}

void BM_LongestSoundToWavFile(benchmark::State& state) {
  uint16_t rate = 0;
  std::vector<uint8_t> samples = FreedoomSound("DSBOSSIT", rate);
  if (samples.empty()) {
    state.SkipWithError("DSBOSSIT not found");
    return;
  }
  const size_t count = samples.size();
  samples.resize(count + zeb::kSoundTailBytes, 127);
  const std::string path = "/tmp/zeb-sound-bench-" + std::to_string(getpid()) + ".wav";
  setenv("ZEB_AUDIO_FILE", path.c_str(), 1);
  double emulated = 0;
  for (auto _ : state) {
    zeb::platform::PowerOn();
    const int64_t start = zeb::platform::Hardware().clock.Now();
    const int16_t error = zeb::PlayDigitised(samples.data(), static_cast<uint32_t>(count), zeb::SoundReload(rate));
    emulated += static_cast<double>(zeb::platform::Hardware().clock.Now() - start) / 1e9;
    zeb::platform::PowerOff();
    if (error != 0) state.SkipWithError("playback failed");
  }
  unsetenv("ZEB_AUDIO_FILE");
  std::remove(path.c_str());
  // Divided by the CPU time of the runs: emulated seconds per CPU second.
  state.counters["emulated_s_per_cpu_s"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LongestSoundToWavFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
