// Time to list a large folder in the file selector: both directory searches,
// the sort and the first screen, left at once with ESC.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/line_editor.h"

namespace fs = std::filesystem;

namespace {

// A folder of files, one in `every` of them a WAD, the rest text files.
fs::path MakeFolder(int files, int every) {
  fs::path dir = fs::temp_directory_path() / ("zeb-bench-" + std::to_string(getpid()) + "-" + std::to_string(files));
  fs::create_directories(dir);
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.%s", (i * 7919) % files, i % every == 0 ? "WAD" : "TXT");
    std::ofstream(dir / name).put('x');
  }
  return dir;
}

void ListFolder(benchmark::State& state) {
  int files = static_cast<int>(state.range(0)), every = static_cast<int>(state.range(1));
  fs::path dir = MakeFolder(files, every);
  fs::path before = fs::current_path();
  fs::current_path(dir);
  zeb::SetDefaultSettings();
  zeb::Settings[zeb::kDirectorySort] = static_cast<uint8_t>(state.range(2));
  zeb::AllocateWorkBuffers();
  zeb::platform::HeadlessPresenter presenter;
  zeb::platform::Pc().SetPresenter(&presenter);
  for (auto _ : state) {
    presenter.AddKey(27);
    benchmark::DoNotOptimize(zeb::SelectFile("*.WAD"));
  }
  zeb::platform::Pc().SetPresenter(nullptr);
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace

// files, one WAD in every n, sort (1 NAME, 2 DATE)
BENCHMARK(ListFolder)
    ->Args({600, 1, 1})
    ->Args({10000, 1, 1})
    ->Args({10000, 1, 2})
    ->Args({10000, 100, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
