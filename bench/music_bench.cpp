// One Freedoom track (D_RUNNIN of freedoom2.wad) played offline through the
// whole emulation: the clock's interrupts, the score player on the FM chip's
// ports, the chip, the mixer and a WAV recording; against Nuked OPL3 alone
// generating the same number of frames with the same register writes at the
// same frames, in the same run. Counters:
// x_realtime (emulated seconds per CPU second of the whole emulation) and
// overhead_pct (its CPU time over the chip's alone, minus 100).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <adplug/nukedopl.h>
}

#include "zeb/core/globals.h"
#include "zeb/music/instrument_bank.h"
#include "zeb/music/midi_to_mus.h"
#include "zeb/music/mus_player.h"
#include "zeb/music/opl_driver.h"
#include "zeb/platform/opl_device.h"
#include "zeb/platform/pc_hardware.h"

namespace {

const char* kWad = "/usr/share/games/doom/freedoom2.wad";

std::vector<uint8_t> Lump(const std::string& name) {
  std::ifstream in(kWad, std::ios::binary);
  const std::vector<uint8_t> wad((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto le32 = [&](size_t at) { return wad[at] | wad[at + 1] << 8 | wad[at + 2] << 16 | static_cast<uint32_t>(wad[at + 3]) << 24; };
  const uint32_t count = le32(4), directory = le32(8);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = directory + 16 * i;
    if (std::strncmp(reinterpret_cast<const char*>(&wad[record + 8]), name.c_str(), 8) == 0)
      return {wad.begin() + le32(record), wad.begin() + le32(record) + le32(record + 4)};
  }
  return {};
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_FreedoomTrackThroughTheEmulation(benchmark::State& state) {
  using namespace zeb;
  const std::vector<uint8_t> midi = Lump("D_RUNNIN");
  const std::vector<uint8_t> bank = Lump("GENMIDI");
  setenv("ZEB_SOUND_CARD", "sb16", 1);
  unsetenv("BLASTER");
  const std::string wav = "/tmp/zeb-music-bench.wav";
  setenv("ZEB_AUDIO_FILE", wav.c_str(), 1);
  double emulatedSeconds = 0, emulationCpu = 0, chipCpu = 0;
  for (auto _ : state) {
    auto& hardware = platform::Hardware();
    platform::PowerOn();
    ResetOplDriver();
    ResetMusicPlayer();
    InstrumentBank.assign(bank.begin() + 8, bank.begin() + 8 + kInstrumentCount * kInstrumentSize);
    if (!ConvertMidiToMus(midi.data(), midi.size(), MusScore)) state.SkipWithError("no score");
    if (DetectMusicHardware() != 1) state.SkipWithError("no OPL3");
    platform::OplChip& emulated = hardware.card->Find<platform::OplDevice>()->chip(0);
    emulated.StartLog();
    const int64_t start = hardware.clock.Now();
    const double cpuStart = CpuSeconds();
    // The player's own foreground loop: it waits for keys (none come) while
    // the clock interrupt plays the score to its end.
    PlayScore();
    const double cpuEnd = CpuSeconds();
    const int64_t firstFrame = hardware.mixer.FrameAt(start);
    const int64_t frames = hardware.mixer.FrameAt(hardware.clock.Now()) - firstFrame;
    const std::vector<int64_t> times = emulated.LogTimes();
    const auto writes = emulated.TakeLog();
    platform::PowerOff();
    emulatedSeconds += static_cast<double>(hardware.clock.Now() - start) / platform::kNanosPerSecond;
    emulationCpu += cpuEnd - cpuStart;

    // Nuked OPL3 alone: the same writes at the same frames, the same rate.
    state.PauseTiming();
    std::vector<int64_t> writeFrames;
    for (int64_t t : times) writeFrames.push_back(hardware.mixer.FrameAt(t) - firstFrame);
    static opl3_chip chip;
    OPL3_Reset(&chip, static_cast<uint32_t>(hardware.mixer.rate()));
    int16_t frame[2];
    int32_t sink = 0;
    size_t next = 0;
    const double chipStart = CpuSeconds();
    for (int64_t i = 0; i < frames; ++i) {
      for (; next < writes.size() && writeFrames[next] <= i; ++next)
        OPL3_WriteReg(&chip, writes[next].first, writes[next].second);
      OPL3_GenerateResampled(&chip, frame);
      sink += frame[0];
    }
    chipCpu += CpuSeconds() - chipStart;
    benchmark::DoNotOptimize(sink);
    state.ResumeTiming();
  }
  std::remove(wav.c_str());
  state.counters["emulated_s"] = emulatedSeconds / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = emulatedSeconds / emulationCpu;
  state.counters["chip_x_realtime"] = emulatedSeconds / chipCpu;
  state.counters["overhead_pct"] = (emulationCpu / chipCpu - 1) * 100;
}
BENCHMARK(BM_FreedoomTrackThroughTheEmulation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
