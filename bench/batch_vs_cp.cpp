// The batch operations against cp: -c on Freedoom 2 with 20% dead space,
// -as on a sprite PWAD and -af on a flat PWAD, each run as the real program,
// alternated with a cp of a file of the same size. "ratio" is the program's
// wall time over cp's (the aim is at most 1.5), "median_ratio" the same of
// the medians (steadier on a busy machine), "cpu_ratio" that of user +
// system time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
using zeb::bench::ReadFile;
using zeb::bench::U32;
using zeb::bench::WriteFile;

const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A PWAD of every fourth resource of a section of the IWAD.
Bytes SectionPwad(const Bytes& iwad, const std::string& start, const std::string& end) {
  uint32_t iwadCount = U32(iwad, 4), iwadDirectory = U32(iwad, 8);
  Bytes pwad(12, 0), records;
  std::memcpy(pwad.data(), "PWAD", 4);
  bool inSection = false;
  uint32_t pwadCount = 0;
  for (uint32_t i = 0; i < iwadCount; ++i) {
    size_t at = iwadDirectory + 16 * i;
    std::string name(reinterpret_cast<const char*>(&iwad[at + 8]), strnlen(reinterpret_cast<const char*>(&iwad[at + 8]), 8));
    if (name == start) inSection = true;
    if (name == end) inSection = false;
    if (!inSection || name == start || i % 4 != 0) continue;
    uint32_t offset = U32(iwad, at), size = U32(iwad, at + 4);
    Bytes record(iwad.begin() + at, iwad.begin() + at + 16);
    PutU32(record, 0, static_cast<uint32_t>(pwad.size()));
    pwad.insert(pwad.end(), iwad.begin() + offset, iwad.begin() + offset + size);
    records.insert(records.end(), record.begin(), record.end());
    ++pwadCount;
  }
  PutU32(pwad, 4, pwadCount);
  PutU32(pwad, 8, static_cast<uint32_t>(pwad.size()));
  pwad.insert(pwad.end(), records.begin(), records.end());
  return pwad;
}

// The work folder: the IWAD, the inputs, and files for cp of the same sizes.
struct Setup {
  fs::path dir;
  Setup() {
    dir = fs::temp_directory_path() / ("zeb-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(kFreedoom2, dir / "DOOM2.WAD", fs::copy_options::overwrite_existing);
    Bytes iwad = ReadFile(kFreedoom2);

    // Every resource moved behind dead bytes: a fifth of the file is unused.
    Bytes dirty = iwad;
    size_t dead = iwad.size() / 4;
    dirty.insert(dirty.begin() + 12, dead, 0xdd);
    uint32_t count = U32(dirty, 4), directory = U32(dirty, 8) + static_cast<uint32_t>(dead);
    PutU32(dirty, 8, directory);
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = directory + 16 * i;
      if (U32(dirty, at + 4) > 0) PutU32(dirty, at, U32(dirty, at) + static_cast<uint32_t>(dead));
    }
    WriteFile(dir / "dirty.master", dirty);

    WriteFile(dir / "sprites.master", SectionPwad(iwad, "S_START", "S_END"));
    WriteFile(dir / "flats.master", SectionPwad(iwad, "F_START", "F_END"));
    WriteFile(dir / "answer", Bytes{'y'});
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

// Runs a program in the work folder with standard input from a file.
Times Run(const std::vector<std::string>& command, const char* input = "/dev/null") {
  return RunChild(command, Work().dir.string(), input);
}

// One operation against cp, alternated in every iteration.
void Compare(benchmark::State& state, const char* master, const std::vector<std::string>& operation,
             const char* input, const fs::path& cpSource) {
  const fs::path dir = Work().dir;
  const fs::path work = dir / operation.back();
  Times zebTotal, cpTotal;
  std::vector<double> zebWalls, cpWalls;
  for (auto _ : state) {
    fs::copy_file(dir / master, work, fs::copy_options::overwrite_existing);
    Times zeb = Run(operation, input);
    // Like the operation, cp replaces the contents of an existing file.
    fs::copy_file(cpSource, dir / "copy", fs::copy_options::overwrite_existing);
    Times cp = Run({"cp", cpSource.string(), (dir / "copy").string()});
    zebTotal.wall += zeb.wall;
    zebTotal.cpu += zeb.cpu;
    cpTotal.wall += cp.wall;
    cpTotal.cpu += cp.cpu;
    zebWalls.push_back(zeb.wall);
    cpWalls.push_back(cp.wall);
    state.SetIterationTime(zeb.wall);
  }
  std::sort(zebWalls.begin(), zebWalls.end());
  std::sort(cpWalls.begin(), cpWalls.end());
  state.counters["median_ratio"] = zebWalls[zebWalls.size() / 2] / cpWalls[cpWalls.size() / 2];
  const double runs = static_cast<double>(state.iterations());
  state.counters["cp_ms"] = cpTotal.wall * 1000 / runs;
  state.counters["ratio"] = zebTotal.wall / cpTotal.wall;
  state.counters["cpu_ratio"] = zebTotal.cpu / cpTotal.cpu;
}

// cp copies the file the cleaner reads.
void BM_CleanVsCp(benchmark::State& state) {
  const fs::path dir = Work().dir;
  Compare(state, "dirty.master", {ZEB_BINARY, "-c", "CLEAN.WAD"}, (dir / "answer").c_str(), dir / "dirty.master");
}

// cp copies a file as large as the PWAD that -as writes.
void BM_AddSpritesVsCp(benchmark::State& state) {
  const fs::path dir = Work().dir;
  fs::copy_file(dir / "sprites.master", dir / "SPRITES.WAD", fs::copy_options::overwrite_existing);
  Run({ZEB_BINARY, "-as", "SPRITES.WAD"});
  fs::copy_file(dir / "SPRITES.WAD", dir / "sprites.result", fs::copy_options::overwrite_existing);
  Compare(state, "sprites.master", {ZEB_BINARY, "-as", "SPRITES.WAD"}, "/dev/null", dir / "sprites.result");
}

// cp copies a file as large as the PWAD that -af writes.
void BM_AddFlatsVsCp(benchmark::State& state) {
  const fs::path dir = Work().dir;
  fs::copy_file(dir / "flats.master", dir / "FLATS.WAD", fs::copy_options::overwrite_existing);
  Run({ZEB_BINARY, "-af", "FLATS.WAD"});
  fs::copy_file(dir / "FLATS.WAD", dir / "flats.result", fs::copy_options::overwrite_existing);
  Compare(state, "flats.master", {ZEB_BINARY, "-af", "FLATS.WAD"}, "/dev/null", dir / "flats.result");
}

BENCHMARK(BM_CleanVsCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AddSpritesVsCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AddFlatsVsCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
