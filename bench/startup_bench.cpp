// Start-up costs, each run as the real program alternated with its
// yardstick in every iteration: `zeb -file freedoom2.wad` up to the browser
// and out again (input closed, so it leaves at once) against `cat` of the
// same file, and `zeb -?` against /bin/true. Counters are medians: "ratio"
// is the program's wall time over the yardstick's (goal below 0.5 for the
// browser), "extra_ms" the difference (goal within 2 ms for the help).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace {

using zeb::bench::RunChild;

const char* kWad = "/usr/share/games/doom/freedoom2.wad";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Compare(benchmark::State& state, const std::vector<std::string>& program,
             const std::vector<std::string>& yardstick) {
  std::vector<double> programTimes, yardstickTimes;
  for (auto _ : state) {
    const double wall = RunChild(program, "/tmp").wall;
    yardstickTimes.push_back(RunChild(yardstick, "/tmp").wall);
    programTimes.push_back(wall);
    state.SetIterationTime(wall);
  }
  const double programMedian = Median(programTimes), yardstickMedian = Median(yardstickTimes);
  state.counters["median_ms"] = programMedian * 1000;
  state.counters["yardstick_ms"] = yardstickMedian * 1000;
  state.counters["ratio"] = programMedian / yardstickMedian;
  state.counters["extra_ms"] = (programMedian - yardstickMedian) * 1000;
}

void BM_BrowserAndOutVsCat(benchmark::State& state) {
  Compare(state, {ZEB_BINARY, "-file", kWad}, {"/bin/cat", kWad});
}
BENCHMARK(BM_BrowserAndOutVsCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_HelpVsTrue(benchmark::State& state) { Compare(state, {ZEB_BINARY, "-?"}, {"/bin/true"}); }
BENCHMARK(BM_HelpVsTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
