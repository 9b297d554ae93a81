// A 4096 x 4096 picture (the largest ZEB takes) in the viewer: drawn scaled
// to fit the 320 x 200 screen from memory, read from a WAD and drawn as RET
// shows it, a screen of it at full size, and the classification of its
// entry, which reads and checks the whole lump on each cursor step onto it.
// The goal is a fitted drawing in under 20 ms; "goal_ratio" is the wall
// time per iteration over 20 ms (below 1 meets it), "cpu_goal_ratio" the
// same for processor time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/platform/little_endian.h"
#include "zeb/transfer/wad_read_ahead.h"
#include "zeb/view/large_picture.h"

namespace {

constexpr double kGoalSeconds = 0.020;
constexpr int kSide = 4096;

// The picture: diagonal bands of colour, with transparent stripes that give
// each column several posts, some of them beyond row 254.
std::vector<uint8_t> MakeLump() {
  zeb::IndexedBitmap bitmap(kSide, kSide, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      bitmap.Row(y)[x] = (x + 3 * y) % 509 < 40 ? zeb::kTransparentIndex : static_cast<uint8_t>((x / 16 + y / 16) % 240);
  return zeb::EncodePicture(zeb::RowsOf(bitmap), kSide, kSide, 0, 0);
}

const std::vector<uint8_t>& Lump() {
  static const std::vector<uint8_t> lump = MakeLump();
  return lump;
}

// The picture as the one lump of a PWAD in the temporary folder, opened as
// the browser opens its WAD.
class PictureWad {
 public:
  PictureWad() {
    char name[] = "/tmp/zeb-large-picture-XXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    const std::vector<uint8_t>& lump = Lump();
    std::vector<uint8_t> header(12), record(16);
    std::memcpy(header.data(), "PWAD", 4);
    zeb::platform::StoreLe32(header.data() + 4, 1);
    zeb::platform::StoreLe32(header.data() + 8, static_cast<uint32_t>(12 + lump.size()));
    zeb::platform::StoreLe32(record.data(), 12);
    zeb::platform::StoreLe32(record.data() + 4, static_cast<uint32_t>(lump.size()));
    std::memcpy(record.data() + 8, "BIGSKY", 6);
    bool written = write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    written = written && write(fd, lump.data(), lump.size()) == static_cast<ssize_t>(lump.size());
    written = written && write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    close(fd);
    zeb::ResetGlobals();
    zeb::QuietLoad = 1;
    zeb::ResourceDirectory.assign(3500, zeb::WadDirEntry{});
    zeb::OpenWad = zeb::platform::DosFile::Open(path_.c_str(), "rb");
    if (written && zeb::OpenWad) zeb::ReadWadDirectory();
  }
  ~PictureWad() {
    zeb::ResetGlobals();
    std::remove(path_.c_str());
  }
  bool ready() const { return zeb::OpenWad && zeb::EntryCount == 1; }

 private:
  std::string path_;
};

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
    state.SetLabel("4096 x 4096, " + std::to_string(Lump().size() >> 20) + " MB");
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

void BM_DrawFitted(benchmark::State& state) {
  const std::vector<uint8_t>& lump = Lump();
  std::vector<uint8_t> screen(64000);
  const GoalTimer timer;
  for (auto _ : state) {
    std::fill(screen.begin(), screen.end(), 0);
    zeb::DrawLargePicture(lump.data(), static_cast<int32_t>(lump.size()), zeb::LargePictureView{}, screen.data());
    benchmark::DoNotOptimize(screen.data());
  }
  timer.Report(state);
}
BENCHMARK(BM_DrawFitted)->Unit(benchmark::kMillisecond);

// What RET does: the lump read from the WAD, then the fitted drawing.
void BM_ReadAndDrawFitted(benchmark::State& state) {
  PictureWad wad;
  if (!wad.ready()) {
    state.SkipWithError("the WAD could not be written");
    return;
  }
  const zeb::WadDirEntry entry = zeb::ResourceDirectory[0];
  std::vector<uint8_t> screen(64000);
  const GoalTimer timer;
  for (auto _ : state) {
    std::vector<uint8_t> lump(static_cast<size_t>(entry.size));
    lump.resize(zeb::ReadWad(entry.offset, lump.size(), lump.data()));
    std::fill(screen.begin(), screen.end(), 0);
    zeb::DrawLargePicture(lump.data(), static_cast<int32_t>(lump.size()), zeb::LargePictureView{}, screen.data());
    benchmark::DoNotOptimize(screen.data());
  }
  timer.Report(state);
}
BENCHMARK(BM_ReadAndDrawFitted)->Unit(benchmark::kMillisecond);

// An arrow's redraw: a screen of the picture's middle at full size.
void BM_DrawFullSize(benchmark::State& state) {
  const std::vector<uint8_t>& lump = Lump();
  const zeb::LargePictureView view = zeb::PanLargePicture(kSide, kSide, zeb::LargePictureView{}, 0, 0);
  std::vector<uint8_t> screen(64000);
  const GoalTimer timer;
  for (auto _ : state) {
    std::fill(screen.begin(), screen.end(), 0);
    zeb::DrawLargePicture(lump.data(), static_cast<int32_t>(lump.size()), view, screen.data());
    benchmark::DoNotOptimize(screen.data());
  }
  timer.Report(state);
}
BENCHMARK(BM_DrawFullSize)->Unit(benchmark::kMillisecond);

// A cursor step onto the entry: the classification reads the whole lump
// and checks its columns and posts.
void BM_ClassifyEntry(benchmark::State& state) {
  PictureWad wad;
  if (!wad.ready()) {
    state.SkipWithError("the WAD could not be written");
    return;
  }
  zeb::CurrentEntry = 0;
  const GoalTimer timer;
  for (auto _ : state) {
    zeb::ClassifyEntry();
    benchmark::DoNotOptimize(zeb::GraphicKind);
  }
  if (zeb::GraphicKind != 1) state.SkipWithError("not classified as a picture");
  timer.Report(state);
}
BENCHMARK(BM_ClassifyEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
