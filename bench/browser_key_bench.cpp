// The cost of one key in the browser: a cursor step redraws the 22 list rows
// and classifies the entry under the cursor (a seek and a read in the WAD).
// Over all 3649 entries of Freedoom's DOOM2.WAD, headless.
#include <benchmark/benchmark.h>

#include "zeb/app/startup.h"
#include "zeb/browser/browser.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/presenter.h"
#include "zeb/ui/directory_screen.h"

namespace {

constexpr const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// The state the browser runs in after the interactive start.
bool OpenFreedoom() {
  zeb::ResetGlobals();
  zeb::platform::Pc().Reset();
  zeb::platform::Pc().screenOwned = true;
  zeb::SetDefaultSettings();
  zeb::ResourceDirectory.assign(3500, zeb::WadDirEntry{});
  zeb::OpenWad = zeb::platform::DosFile::Open(kFreedoom2, "rb");
  if (!zeb::OpenWad) return false;
  zeb::QuietLoad = 1;
  zeb::ReadPNames = 1;
  zeb::ReadWadDirectory();
  zeb::DrawDirectoryScreen();
  zeb::DrawDirectoryList();
  return true;
}

// One Down key's work: the move and the list redraw with classification.
void CursorStep(benchmark::State& state) {
  if (!OpenFreedoom()) {
    state.SkipWithError("freedoom2.wad not found");
    return;
  }
  for (auto _ : state) {
    if (!zeb::StepDown()) zeb::MoveToHome();
    zeb::DrawDirectoryList();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["entries"] = zeb::EntryCount;
  zeb::ResetGlobals();
}

// Presses Down through the whole directory, then ESC.
class DownThroughAll : public zeb::platform::Presenter {
 public:
  explicit DownThroughAll(int keys) : left_(keys) {}
  void WaitForInput(zeb::platform::Machine& machine) override {
    if (left_-- > 0)
      machine.PushExtendedKey(80);
    else
      machine.PushKey(27);
  }
  void ConsoleOutput(std::string_view) override {}

 private:
  int left_;
};

// The whole key loop: key read, dispatch, move, redraw, classification.
void KeyLoopThroughDirectory(benchmark::State& state) {
  if (!OpenFreedoom()) {
    state.SkipWithError("freedoom2.wad not found");
    return;
  }
  zeb::AllocateWorkBuffers();
  const int keys = zeb::EntryCount - 1;
  for (auto _ : state) {
    zeb::ListTop = 0;
    zeb::CursorRow = 2;
    DownThroughAll presenter(keys);
    zeb::platform::Pc().SetPresenter(&presenter);
    zeb::RunBrowser();
    zeb::platform::Pc().SetPresenter(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * keys);
  zeb::ResetGlobals();
}

}  // namespace

BENCHMARK(CursorStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeyLoopThroughDirectory)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
