// The map view on the largest map of Freedoom 2 (the most LINEDEFS): the
// fitted drawing into a 320 x 200 bitmap alone, a drawing zoomed in four
// steps (most lines cut at the screen's edge), and reading the map's lumps
// from the WAD followed by the fitted drawing, as RET does. The goal is a
// drawing in under 5 ms; "goal_ratio" is the wall time per drawing over
// 5 ms (below 1 meets it), "cpu_goal_ratio" the same for processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/view/map_directory.h"
#include "zeb/view/map_drawer.h"

namespace {

const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";
constexpr double kGoalSeconds = 0.005;

struct Largest {
  zeb::MapLocation where;
  zeb::LevelMap map;
  std::string name;
  Largest() {
    zeb::ResetGlobals();
    zeb::QuietLoad = 1;
    zeb::OpenWad = zeb::platform::DosFile::Open(kFreedoom2, "rb");
    zeb::ReadWadDirectory();
    for (int i = 0; i < zeb::EntryCount; ++i) {
      zeb::MapLocation candidate;
      if (!zeb::FindLevelMap(i, candidate) || candidate.marker != i) continue;
      zeb::LevelMap read = zeb::ReadLevelMap(candidate);
      if (read.linedefCount > map.linedefCount) {
        where = candidate;
        map = std::move(read);
      }
    }
    name = map.name;
  }
};

Largest& Work() {
  static Largest largest;
  return largest;
}

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Times the loop itself, so that the ratios stand beside the table's times.
class GoalTimer {
 public:
  GoalTimer() : wall_(std::chrono::steady_clock::now()), cpu_(ProcessCpu()) {}
  void Report(benchmark::State& state) const {
    const double iterations = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    state.counters["goal_ratio"] = wall / iterations / kGoalSeconds;
    state.counters["cpu_goal_ratio"] = (ProcessCpu() - cpu_) / iterations / kGoalSeconds;
    const Largest& work = Work();
    state.SetLabel(work.name + ", " + std::to_string(work.map.linedefCount) + " lines");
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

void BM_DrawFitted(benchmark::State& state) {
  const zeb::LevelMap& map = Work().map;
  std::vector<uint8_t> screen(64000);
  const GoalTimer timer;
  for (auto _ : state) {
    zeb::DrawLevelMap(map, zeb::FitMapView(map), zeb::kDoomMapColours, screen.data());
    benchmark::DoNotOptimize(screen.data());
  }
  timer.Report(state);
}
BENCHMARK(BM_DrawFitted)->Unit(benchmark::kMillisecond);

void BM_DrawZoomedIn(benchmark::State& state) {
  const zeb::LevelMap& map = Work().map;
  const zeb::MapView view = zeb::ZoomMapView(map, zeb::FitMapView(map), 4);
  std::vector<uint8_t> screen(64000);
  const GoalTimer timer;
  for (auto _ : state) {
    zeb::DrawLevelMap(map, view, zeb::kDoomMapColours, screen.data());
    benchmark::DoNotOptimize(screen.data());
  }
  timer.Report(state);
}
BENCHMARK(BM_DrawZoomedIn)->Unit(benchmark::kMillisecond);

void BM_ReadAndDraw(benchmark::State& state) {
  const zeb::MapLocation where = Work().where;
  std::vector<uint8_t> screen(64000);
  const GoalTimer timer;
  for (auto _ : state) {
    const zeb::LevelMap map = zeb::ReadLevelMap(where);
    zeb::DrawLevelMap(map, zeb::FitMapView(map), zeb::kDoomMapColours, screen.data());
    benchmark::DoNotOptimize(screen.data());
  }
  timer.Report(state);
}
BENCHMARK(BM_ReadAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
