// The export and PWAD batches of the browser against outside tools, each run
// as a process (wall time), alternated in every iteration:
// - every sprite of Freedoom 2 marked and exported as GIF with one F3,
//   against deutex extracting the sprites as GIF into an empty folder;
// - the same sprites put into one PWAD with one F4, against cp of a file of
//   that PWAD's size.
// "ratio" is the program's wall time over the other's (below 1: faster),
// "cpu_ratio" the same for the processes' user + system time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace {

using zeb::bench::RunChild;
using zeb::bench::Times;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";
const char* kDeutex = "/usr/games/deutex";

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Keys that mark every sprite: the search to S_START, one step down, one
// SPACE per sprite; then the command's key and what it asks.
Bytes MarkSpritesThen(int sprites, const Bytes& command) {
  Bytes keys;
  for (char c : std::string("s_start")) keys.push_back(static_cast<uint8_t>(c));
  keys.insert(keys.end(), {0, 80});
  keys.insert(keys.end(), static_cast<size_t>(sprites), ' ');
  keys.insert(keys.end(), command.begin(), command.end());
  keys.push_back(27);
  return keys;
}

struct Setup {
  fs::path dir;
  int sprites = 0;
  Setup() {
    dir = fs::temp_directory_path() / ("zeb-transfer-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "zeb");
    fs::create_directories(dir / "deutex");
    fs::copy_file(kFreedoom2, dir / "zeb" / "DOOM2.WAD", fs::copy_options::overwrite_existing);
    fs::create_symlink(kFreedoom2, dir / "deutex" / "doom2.wad");
    std::ifstream in(kFreedoom2, std::ios::binary);
    Bytes wad(std::istreambuf_iterator<char>(in), {});
    const uint32_t count = U32(wad, 4), directory = U32(wad, 8);
    bool inside = false;
    for (uint32_t i = 0; i < count; ++i) {
      const char* name = reinterpret_cast<const char*>(&wad[directory + 16 * i + 8]);
      std::string text(name, strnlen(name, 8));
      if (text == "S_END") inside = false;
      if (inside) ++sprites;
      if (text == "S_START") inside = true;
    }
    // GIF, WAV, "Put marked to ONE PWad" YES.
    WriteFile(dir / "zeb" / "ZEB.CFG", {1, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0});
    WriteFile(dir / "export.keys", MarkSpritesThen(sprites, {0, 61}));
    Bytes toPwad = {0, 62};
    for (char c : std::string("ALL.WAD\r")) toPwad.push_back(static_cast<uint8_t>(c));
    WriteFile(dir / "pwad.keys", MarkSpritesThen(sprites, toPwad));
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

void BM_SpritesToGifVsDeutex(benchmark::State& state) {
  Setup& work = Work();
  Times zebTotal, deutexTotal;
  for (auto _ : state) {
    // Both write into a folder without the files they are about to write.
    for (const auto& entry : fs::directory_iterator(work.dir / "zeb"))
      if (entry.path().extension() == ".GIF") fs::remove(entry.path());
    const Times zeb = RunChild({ZEB_BINARY}, work.dir / "zeb", work.dir / "export.keys");
    fs::remove_all(work.dir / "deutex" / "out");
    fs::create_directory(work.dir / "deutex" / "out");
    const Times deutex = RunChild({kDeutex, "-doom2", ".", "-dir", "out", "-sprites", "-gif", "-extract", "doom2.wad"},
                              work.dir / "deutex");
    zebTotal += zeb;
    deutexTotal += deutex;
    state.SetIterationTime(zeb.wall);
  }
  size_t gifs = 0;
  for (const auto& entry : fs::directory_iterator(work.dir / "zeb"))
    gifs += entry.path().extension() == ".GIF";
  state.counters["sprites"] = work.sprites;
  state.counters["gif_files"] = static_cast<double>(gifs);
  state.counters["deutex_ms"] = deutexTotal.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = zebTotal.wall / deutexTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / deutexTotal.cpu;
}

void BM_SpritesToOnePwadVsCp(benchmark::State& state) {
  Setup& work = Work();
  const fs::path pwad = work.dir / "zeb" / "ALL.WAD";
  Times zebTotal, cpTotal;
  for (auto _ : state) {
    fs::remove(pwad);
    const Times zeb = RunChild({ZEB_BINARY}, work.dir / "zeb", work.dir / "pwad.keys");
    fs::copy_file(pwad, work.dir / "same-size", fs::copy_options::overwrite_existing);
    fs::remove(work.dir / "copy");
    const Times cp = RunChild({"cp", (work.dir / "same-size").string(), (work.dir / "copy").string()}, work.dir);
    zebTotal += zeb;
    cpTotal += cp;
    state.SetIterationTime(zeb.wall);
  }
  state.counters["pwad_bytes"] = static_cast<double>(fs::file_size(pwad));
  state.counters["cp_ms"] = cpTotal.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = zebTotal.wall / cpTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / cpTotal.cpu;
}

BENCHMARK(BM_SpritesToGifVsDeutex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SpritesToOnePwadVsCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
