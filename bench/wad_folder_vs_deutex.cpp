// -x and -build of Freedoom 2 against deutex's -x and -build, each run as a
// process (wall time), alternated in every iteration:
// - the whole WAD written into an empty folder;
// - the folder deutex wrote built into a PWAD, by both (ZEB numbers the
//   patches by the IWAD's PNAMES, as deutex does);
// - ZEB's own folder built by ZEB, against deutex building its folder.
// "ratio" is ZEB's wall time over deutex's (below 1: faster), "cpu_ratio"
// the same for user + system time. ZEB runs with the virtual clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/child_process.h"

namespace {

namespace fs = std::filesystem;
using zeb::bench::RunChild;
using zeb::bench::Times;

const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";
const char* kDeutex = "/usr/games/deutex";

struct Setup {
  fs::path dir;
  Setup() {
    setenv("ZEB_CLOCK", "virtual", 1);
    dir = fs::temp_directory_path() / ("zeb-folder-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // deutex's IWAD by its name, ZEB's IWAD found in the folder too.
    fs::create_symlink(kFreedoom2, dir / "doom2.wad");
  }
  Times ZebExtract(const std::string& folder) {
    fs::remove_all(dir / folder);
    return RunChild({ZEB_BINARY, "-x", "doom2.wad", folder}, dir.string());
  }
  Times DeutexExtract(const std::string& folder) {
    fs::remove_all(dir / folder);
    fs::create_directory(dir / folder);
    return RunChild({kDeutex, "-doom2", ".", "-dir", folder, "-x", "doom2.wad"}, dir.string());
  }
  Times ZebBuild(const std::string& folder) {
    fs::remove(dir / "ZEB.WAD");
    return RunChild({ZEB_BINARY, "-build", folder + "/wadinfo.txt", "ZEB.WAD"}, dir.string());
  }
  Times DeutexBuild(const std::string& folder) {
    fs::remove(dir / "deutex.wad");
    return RunChild({kDeutex, "-doom2", ".", "-dir", folder, "-build", folder + "/wadinfo.txt", "deutex.wad"},
                    dir.string());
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

void Report(benchmark::State& state, const Times& zeb, const Times& deutex) {
  const double n = static_cast<double>(state.iterations());
  state.counters["zeb_ms"] = zeb.wall * 1000 / n;
  state.counters["deutex_ms"] = deutex.wall * 1000 / n;
  state.counters["ratio"] = zeb.wall / deutex.wall;
  state.counters["cpu_ratio"] = zeb.cpu / deutex.cpu;
}

void BM_ExtractVsDeutex(benchmark::State& state) {
  Setup& work = Work();
  Times zebTotal, deutexTotal;
  for (auto _ : state) {
    const Times zeb = work.ZebExtract("zx");
    const Times deutex = work.DeutexExtract("dx");
    zebTotal += zeb;
    deutexTotal += deutex;
    state.SetIterationTime(zeb.wall);
  }
  Report(state, zebTotal, deutexTotal);
}

// build_own: 0 both build deutex's folder; 1 each builds its own.
void BM_BuildVsDeutex(benchmark::State& state) {
  Setup& work = Work();
  if (!fs::exists(work.dir / "dx" / "wadinfo.txt")) work.DeutexExtract("dx");
  if (!fs::exists(work.dir / "zx" / "wadinfo.txt")) work.ZebExtract("zx");
  const std::string zebFolder = state.range(0) == 1 ? "zx" : "dx";
  Times zebTotal, deutexTotal;
  for (auto _ : state) {
    const Times zeb = work.ZebBuild(zebFolder);
    const Times deutex = work.DeutexBuild("dx");
    zebTotal += zeb;
    deutexTotal += deutex;
    state.SetIterationTime(zeb.wall);
  }
  state.counters["wad_bytes"] = static_cast<double>(fs::file_size(work.dir / "ZEB.WAD"));
  Report(state, zebTotal, deutexTotal);
}

BENCHMARK(BM_ExtractVsDeutex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildVsDeutex)->ArgName("build_own")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
