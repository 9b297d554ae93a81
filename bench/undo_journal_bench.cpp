// The cost of the undo journal: zeb on a copy of Freedoom's DOOM2.WAD with
// piped keys, each change run with the journal and with ZEB_UNDO=off (the
// same work without it), alternating in every iteration:
//   F7 of one sprite (TROOA1 from the GIF its F3 wrote; a new lump and
//   directory behind the end of the file),
//   `-` over 100 marked entries (the directory rewritten in place).
// Counters are medians: "ratio" is the wall time with the journal over the
// time without (goal at most 1.2), "cpu_ratio" the same for the processor
// time, "extra_ms" the difference in wall time, "journal_kB" the journal's
// size after the change.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/child_process.h"

namespace {

namespace fs = std::filesystem;
using zeb::bench::RunChild;

const char* kWad = "/usr/share/games/doom/freedoom2.wad";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A folder with DOOM2.WAD, ZEB.CFG (GIF pictures), the keys of the change
// and TROOA1.GIF as zeb's F3 writes it.
class Folder {
 public:
  explicit Folder(const std::string& keys) {
    path_ = fs::temp_directory_path() / ("zeb-undo-bench-" + std::to_string(getpid()));
    fs::create_directories(path_);
    zeb::bench::WriteFile(path_ / "ZEB.CFG", {1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0});
    zeb::bench::WriteFile(path_ / "keys", zeb::bench::Bytes(keys.begin(), keys.end()));
    const std::string exportKeys = std::string("trooa1") + '\0' + char(61) + "\r";
    zeb::bench::WriteFile(path_ / "export", zeb::bench::Bytes(exportKeys.begin(), exportKeys.end()));
    Reset();
    RunChild({ZEB_BINARY}, path_.string(), (path_ / "export").string());
  }
  ~Folder() { fs::remove_all(path_); }
  // The WAD as Freedoom ships it, no journal.
  void Reset() {
    fs::copy_file(kWad, path_ / "DOOM2.WAD", fs::copy_options::overwrite_existing);
    fs::remove(path_ / "DOOM2.ZUJ");
  }
  zeb::bench::Times Run() { return RunChild({ZEB_BINARY}, path_.string(), (path_ / "keys").string()); }
  double JournalKilobytes() const {
    return fs::exists(path_ / "DOOM2.ZUJ") ? static_cast<double>(fs::file_size(path_ / "DOOM2.ZUJ")) / 1024 : 0;
  }

 private:
  fs::path path_;
};

void Compare(benchmark::State& state, const std::string& keys) {
  Folder folder(keys);
  std::vector<double> with, without, withCpu, withoutCpu;
  double journal = 0;
  bool journalFirst = true;
  for (auto _ : state) {
    // Each in turn goes first: a run that follows the other's copy of the
    // WAD finds the disk busier.
    zeb::bench::Times times, reference;
    for (bool journalRun : {journalFirst, !journalFirst}) {
      folder.Reset();
      if (journalRun) {
        unsetenv("ZEB_UNDO");
        times = folder.Run();
        journal = folder.JournalKilobytes();
      } else {
        setenv("ZEB_UNDO", "off", 1);
        reference = folder.Run();
        unsetenv("ZEB_UNDO");
      }
    }
    journalFirst = !journalFirst;
    with.push_back(times.wall);
    withCpu.push_back(times.cpu);
    without.push_back(reference.wall);
    withoutCpu.push_back(reference.cpu);
    state.SetIterationTime(times.wall);
  }
  const double withMedian = Median(with), withoutMedian = Median(without);
  state.counters["median_ms"] = withMedian * 1000;
  state.counters["without_ms"] = withoutMedian * 1000;
  state.counters["ratio"] = withMedian / withoutMedian;
  state.counters["extra_ms"] = (withMedian - withoutMedian) * 1000;
  // Processor time, which the load of other programs moves less.
  state.counters["cpu_ratio"] = Median(withCpu) / Median(withoutCpu);
  state.counters["journal_kB"] = journal;
}

void BM_F7OfOneSprite(benchmark::State& state) {
  // F7, RET on the proposed TROOA1.GIF, RET for the sizes and offsets.
  Compare(state, std::string("trooa1") + '\0' + char(65) + "\r\r\r\r\r");
}
BENCHMARK(BM_F7OfOneSprite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DeleteOf100MarkedEntries(benchmark::State& state) {
  Compare(state, "demo1" + std::string(100, ' ') + "-");
}
BENCHMARK(BM_DeleteOf100MarkedEntries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
