// What one cursor step in the browser costs on the terminal: the bytes the
// terminal presenter sends and the time it takes, for two screens that
// differ in two list rows (the highlight moves down one row), against a full
// repaint of the same screen. Curses writes into a file instead of a
// terminal, so the bytes can be counted. Pictures of the graphics screen are
// measured per protocol for comparison.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "zeb/core/palettes.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/terminal_graphics.h"
#include "zeb/platform/terminal_text_view.h"

namespace zeb::platform {
namespace {

void Put(uint8_t* text, int column, int row, const std::string& s, uint8_t attribute) {
  for (size_t i = 0; i < s.size() && column + static_cast<int>(i) < kTextColumns; ++i) {
    text[(row * kTextColumns + column + static_cast<int>(i)) * 2] = static_cast<uint8_t>(s[i]);
    text[(row * kTextColumns + column + static_cast<int>(i)) * 2 + 1] = attribute;
  }
}

// A browser-like screen: blue frame, title, 22 list rows, the highlight on
// list row `cursorRow`.
void BrowserScreen(uint8_t* text, int cursorRow) {
  for (int i = 0; i < kTextBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = 0x1F;
  }
  std::string top(80, '\304');
  top[0] = '\332';
  top[23] = '\302';
  top[79] = '\277';
  Put(text, 0, 0, top, 0x1F);
  Put(text, 28, 2, "\360 ZEB - Zebrafolio for Doom, Doom 2 & Heretic \360", 0x1B);
  static const char* kNames[] = {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                 "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
  for (int row = 2; row < 24; ++row) {
    char line[32];
    std::snprintf(line, sizeof line, "%-5d%-9s%6d", row - 1, kNames[(row - 2) % 11], (row * 7919) % 60000);
    Put(text, 0, row, "\263", 0x1F);
    Put(text, 2, row, line, row == cursorRow ? 0x7F : 0x0F);
    Put(text, 23, row, "\263", 0x1F);
  }
  Put(text, 27, 7, std::string(49, ' '), 0x0F);
  Put(text, 28, 7, "Lump is a map header", 0x0F);
}

// Curses on a file: every byte it sends lands there and can be counted.
class FileTerminal {
 public:
  FileTerminal() {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", out_, in_);
    start_color();
    view_ = new TextView(ColourDepth::k256, COLOR_PAIRS);
  }
  ~FileTerminal() {
    delete view_;
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }
  long Written() const { return lseek(fileno(out_), 0, SEEK_CUR); }
  TextView& view() { return *view_; }

 private:
  FILE* out_;
  FILE* in_;
  SCREEN* screen_;
  TextView* view_;
};

void BM_CursorStep(benchmark::State& state) {
  const bool fullRepaint = state.range(0) != 0;
  Machine machine;
  machine.Reset();
  static uint8_t frames[2][kTextBytes];
  BrowserScreen(frames[0], 5);
  BrowserScreen(frames[1], 6);
  FileTerminal terminal;
  terminal.view().Draw(frames[0], machine.dac, 1, 1);
  long start = terminal.Written();
  int64_t steps = 0;
  for (auto _ : state) {
    const uint8_t* frame = frames[(steps + 1) & 1];
    if (fullRepaint) {
      terminal.view().Invalidate();
      clearok(curscr, TRUE);
    }
    terminal.view().Draw(frame, machine.dac, 1, 1);
    ++steps;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(terminal.Written() - start) / static_cast<double>(steps);
  state.SetLabel(fullRepaint ? "full repaint" : "changed cells only");
}
BENCHMARK(BM_CursorStep)->Arg(0)->Arg(1);

void BM_PictureFrame(benchmark::State& state) {
  const auto mode = static_cast<GraphicsMode>(state.range(0));
  static uint8_t vga[kVgaBytes];
  uint8_t dac[768];
  for (int i = 0; i < kVgaBytes; ++i) vga[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i * 5 & 63);
  PictureRenderer renderer(mode, ColourDepth::kTrueColour);
  PictureBox box = FitPicture(80, 25, 10, 20);
  size_t bytes = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    std::string out = renderer.Render(vga, dac, box, 10, 20);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.SetLabel(mode == GraphicsMode::kKitty ? "kitty" : mode == GraphicsMode::kSixel ? "sixel" : "symbols");
}
BENCHMARK(BM_PictureFrame)
    ->Arg(static_cast<int>(GraphicsMode::kSymbols))
    ->Arg(static_cast<int>(GraphicsMode::kSixel))
    ->Arg(static_cast<int>(GraphicsMode::kKitty))
    ->Unit(benchmark::kMillisecond);

// A picture in Doom's palette on a 256-colour terminal: each colour goes to
// the xterm colour that looks most like it. The first frame in a palette
// looks its colours up (arg 1: a fresh renderer every frame); later frames
// find them kept (arg 0).
void BM_PictureFrame256(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  static uint8_t vga[kVgaBytes];
  for (int i = 0; i < kVgaBytes; ++i) vga[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
  auto renderer = std::make_unique<PictureRenderer>(GraphicsMode::kSymbols, ColourDepth::k256);
  PictureBox box = FitPicture(80, 25, 10, 20);
  renderer->Render(vga, DoomPalette, box, 10, 20);
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      renderer = std::make_unique<PictureRenderer>(GraphicsMode::kSymbols, ColourDepth::k256);
      state.ResumeTiming();
    }
    std::string out = renderer->Render(vga, DoomPalette, box, 10, 20);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(fresh ? "first frame in the palette" : "palette seen before");
}
BENCHMARK(BM_PictureFrame256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeb::platform

BENCHMARK_MAIN();
