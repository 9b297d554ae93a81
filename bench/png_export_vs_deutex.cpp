// Every sprite of Freedoom 2 marked and exported as PNG with one F3 through
// the whole program, against deutex extracting the sprites as PNG into an
// empty folder; each run as a process (wall time), alternated in every
// iteration. "ratio" is the program's wall time over deutex's (below 1:
// faster), "cpu_ratio" the same for the processes' user + system time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/child_process.h"

namespace {

using zeb::bench::RunChild;
using zeb::bench::Times;

namespace fs = std::filesystem;
using zeb::bench::Bytes;
using zeb::bench::U32;
using zeb::bench::WriteFile;

const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";
const char* kDeutex = "/usr/games/deutex";

int CountSprites() {
  std::ifstream in(kFreedoom2, std::ios::binary);
  const Bytes wad(std::istreambuf_iterator<char>(in), {});
  const uint32_t count = U32(wad, 4), directory = U32(wad, 8);
  int sprites = 0;
  bool inside = false;
  for (uint32_t i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(&wad[directory + 16 * i + 8]);
    const std::string text(name, strnlen(name, 8));
    if (text == "S_END") inside = false;
    if (inside) ++sprites;
    if (text == "S_START") inside = true;
  }
  return sprites;
}

struct Setup {
  fs::path dir;
  int sprites = CountSprites();
  Setup() {
    dir = fs::temp_directory_path() / ("zeb-png-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "zeb");
    fs::create_directories(dir / "deutex");
    fs::copy_file(kFreedoom2, dir / "zeb" / "DOOM2.WAD", fs::copy_options::overwrite_existing);
    fs::create_symlink(kFreedoom2, dir / "deutex" / "doom2.wad");
    // PNG, WAV, "Put marked to ONE PWad" YES.
    WriteFile(dir / "zeb" / "ZEB.CFG", {3, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0});
    // The search to S_START, one step down, one SPACE per sprite, F3, ESC.
    Bytes keys;
    for (char c : std::string("s_start")) keys.push_back(static_cast<uint8_t>(c));
    keys.insert(keys.end(), {0, 80});
    keys.insert(keys.end(), static_cast<size_t>(sprites), ' ');
    keys.insert(keys.end(), {0, 61, 27});
    WriteFile(dir / "export.keys", keys);
  }
  ~Setup() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

size_t CountFiles(const fs::path& folder, const std::string& extension) {
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string found = entry.path().extension().string();
    for (char& c : found) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    count += found == extension;
  }
  return count;
}

void BM_SpritesToPngVsDeutex(benchmark::State& state) {
  static Setup work;
  Times zebTotal, deutexTotal;
  // No audio device is looked for at start.
  setenv("ZEB_CLOCK", "virtual", 1);
  for (auto _ : state) {
    // Both write into a folder without the files they are about to write.
    for (const auto& entry : fs::directory_iterator(work.dir / "zeb"))
      if (entry.path().extension() == ".PNG") fs::remove(entry.path());
    const Times zeb = RunChild({ZEB_BINARY}, work.dir / "zeb", work.dir / "export.keys");
    fs::remove_all(work.dir / "deutex" / "out");
    fs::create_directory(work.dir / "deutex" / "out");
    const Times deutex =
        RunChild({kDeutex, "-doom2", ".", "-dir", "out", "-png", "-sprites", "-extract", "doom2.wad"}, work.dir / "deutex");
    zebTotal += zeb;
    deutexTotal += deutex;
    state.SetIterationTime(zeb.wall);
  }
  state.counters["sprites"] = work.sprites;
  state.counters["png_files"] = static_cast<double>(CountFiles(work.dir / "zeb", ".png"));
  state.counters["deutex_png_files"] = static_cast<double>(CountFiles(work.dir / "deutex" / "out", ".png"));
  state.counters["deutex_ms"] = deutexTotal.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = zebTotal.wall / deutexTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / deutexTotal.cpu;
}

BENCHMARK(BM_SpritesToPngVsDeutex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
