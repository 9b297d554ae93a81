// The export and PWAD batches of the browser against outside tools, each run
// as a process (wall time), alternated in every iteration:
// - every sprite of Freedoom 2 marked and exported as GIF with one F3,
//   against deutex extracting the sprites as GIF into an empty folder;
// - the same sprites put into one PWAD with one F4, against cp of a file of
//   that PWAD's size;
// - the sprites' GIF files imported into one PWAD with one F8, against cp of
//   a file of that PWAD's size and against deutex building a PWAD of the
//   GIF files it extracted;
// - the sprites' RAW files (one F2) imported into one PWAD with one F6,
//   against cp of a file of that PWAD's size.
// "ratio" is the program's wall time over the other's (below 1: faster),
// "cpu_ratio" the same for the processes' user + system time. ZEB runs with
// the virtual clock: a batch plays nothing, and the audio device it would
// otherwise open at start is not what is measured here.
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

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Keys that mark every sprite: the search to S_START, one step down, one
// SPACE per sprite; then the command's key and what it asks.
Bytes MarkSpritesThen(int sprites, const Bytes& command) {
  Bytes keys = Text("s_start");
  keys.insert(keys.end(), {0, 80});
  keys.insert(keys.end(), static_cast<size_t>(sprites), ' ');
  keys.insert(keys.end(), command.begin(), command.end());
  keys.push_back(27);
  return keys;
}

void Remove(const fs::path& folder, const std::string& extension) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == extension) fs::remove(entry.path());
}

size_t Count(const fs::path& folder, const std::string& extension) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == extension;
  return count;
}

struct Setup {
  fs::path dir;
  int sprites = 0;
  int pictures = 0;  // sprites the browser takes for pictures
  Setup() {
    setenv("ZEB_CLOCK", "virtual", 1);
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
      if (inside) {
        ++sprites;
        const uint32_t at = U32(wad, directory + 16 * i);
        const int width = wad[at] | wad[at + 1] << 8, height = wad[at + 2] | wad[at + 3] << 8;
        // Every sprite of Freedoom within this size is a whole picture.
        pictures += width >= 1 && width <= 4096 && height >= 1 && height <= 4096;
      }
      if (text == "S_START") inside = true;
    }
    // GIF, WAV, "Put marked to ONE PWad" YES.
    WriteFile(dir / "zeb" / "ZEB.CFG", {1, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0});
    // F3 (a sprite that is no picture gets a message, which takes a key).
    Bytes exportKeys = {0, 61};
    exportKeys.insert(exportKeys.end(), static_cast<size_t>(sprites - pictures), '\r');
    WriteFile(dir / "export.keys", MarkSpritesThen(sprites, exportKeys));
    Bytes toPwad = {0, 62};
    for (uint8_t c : Text("ALL.WAD\r")) toPwad.push_back(c);
    WriteFile(dir / "pwad.keys", MarkSpritesThen(sprites, toPwad));
    // F8: the PWAD's name, Size X and Size Y of every picture, a key for
    // the message of each sprite that is none.
    Bytes importGif = {0, 66};
    for (uint8_t c : Text("GIF.WAD\r")) importGif.push_back(c);
    importGif.insert(importGif.end(), static_cast<size_t>(2 * pictures + (sprites - pictures)), '\r');
    WriteFile(dir / "import-gif.keys", MarkSpritesThen(sprites, importGif));
    WriteFile(dir / "export-raw.keys", MarkSpritesThen(sprites, {0, 60}));
    Bytes importRaw = {0, 64};
    for (uint8_t c : Text("RAW.WAD\r")) importRaw.push_back(c);
    WriteFile(dir / "import-raw.keys", MarkSpritesThen(sprites, importRaw));
  }
  // The sprites as GIF files (zeb's own, for its import; deutex's, with its
  // list of them, for deutex's build) and as RAW files, made once.
  void ExportSprites() {
    if (Count(dir / "zeb", ".GIF") == 0) RunChild({ZEB_BINARY}, dir / "zeb", dir / "export.keys");
    if (!fs::exists(dir / "deutex" / "out" / "wadinfo.txt")) {
      fs::create_directories(dir / "deutex" / "out");
      RunChild({kDeutex, "-doom2", ".", "-dir", "out", "-sprites", "-gif", "-extract", "doom2.wad"}, dir / "deutex");
    }
    if (Count(dir / "zeb", ".RAW") == 0) RunChild({ZEB_BINARY}, dir / "zeb", dir / "export-raw.keys");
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

// cp of a file of the given one's size, as the yardstick of a batch that
// wrote it.
Times CopyOfSameSize(const Setup& work, const fs::path& file) {
  fs::copy_file(file, work.dir / "same-size", fs::copy_options::overwrite_existing);
  fs::remove(work.dir / "copy");
  return RunChild({"cp", (work.dir / "same-size").string(), (work.dir / "copy").string()}, work.dir);
}

void BM_SpritesToGifVsDeutex(benchmark::State& state) {
  Setup& work = Work();
  Times zebTotal, deutexTotal;
  for (auto _ : state) {
    // Both write into a folder without the files they are about to write.
    Remove(work.dir / "zeb", ".GIF");
    const Times zeb = RunChild({ZEB_BINARY}, work.dir / "zeb", work.dir / "export.keys");
    fs::remove_all(work.dir / "deutex" / "out");
    fs::create_directory(work.dir / "deutex" / "out");
    const Times deutex = RunChild({kDeutex, "-doom2", ".", "-dir", "out", "-sprites", "-gif", "-extract", "doom2.wad"},
                              work.dir / "deutex");
    zebTotal += zeb;
    deutexTotal += deutex;
    state.SetIterationTime(zeb.wall);
  }
  state.counters["sprites"] = work.sprites;
  state.counters["gif_files"] = static_cast<double>(Count(work.dir / "zeb", ".GIF"));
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
    const Times cp = CopyOfSameSize(work, pwad);
    zebTotal += zeb;
    cpTotal += cp;
    state.SetIterationTime(zeb.wall);
  }
  state.counters["pwad_bytes"] = static_cast<double>(fs::file_size(pwad));
  state.counters["cp_ms"] = cpTotal.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = zebTotal.wall / cpTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / cpTotal.cpu;
}

void BM_GifSpritesIntoOnePwadVsCpAndDeutex(benchmark::State& state) {
  Setup& work = Work();
  work.ExportSprites();
  const fs::path pwad = work.dir / "zeb" / "GIF.WAD";
  const fs::path built = work.dir / "deutex" / "built.wad";
  Times zebTotal, cpTotal, deutexTotal;
  for (auto _ : state) {
    fs::remove(pwad);
    const Times zeb = RunChild({ZEB_BINARY}, work.dir / "zeb", work.dir / "import-gif.keys");
    const Times cp = CopyOfSameSize(work, pwad);
    fs::remove(built);
    const Times deutex =
        RunChild({kDeutex, "-doom2", ".", "-dir", "out", "-sprites", "-build", "out/wadinfo.txt", "built.wad"},
                 work.dir / "deutex");
    zebTotal += zeb;
    cpTotal += cp;
    deutexTotal += deutex;
    state.SetIterationTime(zeb.wall);
  }
  state.counters["pwad_bytes"] = static_cast<double>(fs::file_size(pwad));
  state.counters["deutex_bytes"] = static_cast<double>(fs::file_size(built));
  state.counters["cp_ms"] = cpTotal.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = zebTotal.wall / cpTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / cpTotal.cpu;
  state.counters["deutex_ms"] = deutexTotal.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["deutex_ratio"] = zebTotal.wall / deutexTotal.wall;
  state.counters["deutex_cpu_ratio"] = zebTotal.cpu / deutexTotal.cpu;
}

void BM_RawSpritesIntoOnePwadVsCp(benchmark::State& state) {
  Setup& work = Work();
  work.ExportSprites();
  const fs::path pwad = work.dir / "zeb" / "RAW.WAD";
  Times zebTotal, cpTotal;
  for (auto _ : state) {
    fs::remove(pwad);
    const Times zeb = RunChild({ZEB_BINARY}, work.dir / "zeb", work.dir / "import-raw.keys");
    const Times cp = CopyOfSameSize(work, pwad);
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
BENCHMARK(BM_GifSpritesIntoOnePwadVsCpAndDeutex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSpritesIntoOnePwadVsCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
