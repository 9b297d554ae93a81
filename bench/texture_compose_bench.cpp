// ViewTexture composing each of the 903 textures of Freedoom 2's TEXTURE1
// into the 320 x 200 screen (after reading the resource, as opening the
// texture directory does), against deutex listing the same WAD's textures
// (-textures -xtract), alternated in every iteration. "ratio" is the
// composition's wall time over deutex's (the aim is below 1), "cpu_ratio"
// the same for processor time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/texture_directory.h"
#include "zeb/view/graphics.h"

#include "bench/child_process.h"

namespace {

using zeb::bench::RunChild;
using zeb::bench::Times;

namespace fs = std::filesystem;

const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Setup {
  fs::path dir;
  Setup() {
    dir = fs::temp_directory_path() / ("zeb-texture-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "iwad");
    fs::create_symlink(kFreedoom2, dir / "iwad" / "doom2.wad");
    zeb::ResetGlobals();
    zeb::QuietLoad = 1;
    zeb::OpenWad = zeb::platform::DosFile::Open(kFreedoom2, "rb");
    zeb::ReadWadDirectory();
    for (int i = 0; i < zeb::EntryCount; ++i)
      if (std::string(zeb::ResourceDirectory[static_cast<size_t>(i)].name) == "TEXTURE1") zeb::TextureResourceEntry = i;
    zeb::LoadTextureResource();
  }
  ~Setup() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

Setup& Work() {
  static Setup setup;
  return setup;
}

// One visit: the resource read as on opening, then every texture viewed.
Times ComposeAll() {
  auto& pc = zeb::platform::Pc();
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ProcessCpu();
  zeb::LoadTextureResource();
  for (int i = 0; i < zeb::TextureCount; ++i) {
    zeb::TextureListTop = static_cast<int16_t>(i);
    zeb::TextureCursorRow = 2;
    pc.PushKey(' ');  // the key that ends the view
    zeb::ViewTexture();
  }
  Times t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = ProcessCpu() - cpu;
  return t;
}

Times Deutex() {
  const fs::path out = Work().dir / "out";
  fs::remove_all(out);
  fs::create_directories(out);
  return RunChild({"/usr/games/deutex", "-doom2", "iwad", "-dir", "out", "-textures", "-xtract"}, Work().dir);
}

void BM_ViewAllTexturesVsDeutex(benchmark::State& state) {
  Work();
  Times zebTotal, deutexTotal;
  for (auto _ : state) {
    const Times zeb = ComposeAll();
    const Times deutex = Deutex();
    zebTotal.wall += zeb.wall;
    zebTotal.cpu += zeb.cpu;
    deutexTotal.wall += deutex.wall;
    deutexTotal.cpu += deutex.cpu;
    state.SetIterationTime(zeb.wall);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["textures"] = zeb::TextureCount;
  state.counters["deutex_ms"] = deutexTotal.wall * 1000 / runs;
  state.counters["ratio"] = zebTotal.wall / deutexTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / deutexTotal.cpu;
}

BENCHMARK(BM_ViewAllTexturesVsDeutex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
