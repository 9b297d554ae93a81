// The presenter for a person at a terminal. Console output before the
// program takes the screen goes to standard output as it is; once the
// program owns the screen, curses takes the terminal's alternate screen and
// shows text memory (or the graphics screen) there, and keys are read in raw
// mode and translated into DOS codes. At the end the alternate screen goes,
// and the terminal shows what it showed before, with the console output.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "zeb/platform/machine.h"
#include "zeb/platform/presenter.h"
#include "zeb/platform/stderr_capture.h"
#include "zeb/platform/terminal_colours.h"
#include "zeb/platform/terminal_graphics.h"

struct screen;

namespace zeb::platform {

class TextView;

class TerminalPresenter : public Presenter {
 public:
  // The screen is drawn on screenFd (standard output unless that is not a
  // terminal); console text always goes to standard output.
  explicit TerminalPresenter(int screenFd = 1);
  ~TerminalPresenter() override;
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;

  void WaitForInput(Machine& machine) override;
  void PollInput(Machine& machine) override;
  void Refresh(Machine& machine) override;
  void ConsoleOutput(std::string_view cp437) override;
  bool ConsoleIsTerminal() const override;
  void Shutdown(Machine& machine) override;
  int RunCommand(Machine& machine, const std::string& program) override;

  // Gives the terminal back at once (from a signal handler; the held
  // stderr is the handler's to restore).
  void EmergencyRestore();

 private:
  bool EnsureStarted(Machine& machine);
  bool Start();
  void End();
  // `polling`: shown from a busy-wait, where a picture may wait a moment
  // (a palette fade calls it for every step; each picture is costly).
  void Show(Machine& machine, bool polling = false);
  void ShowText(Machine& machine);
  void ShowPicture(Machine& machine, bool polling);
  void LeavePicture();
  // Moves what the terminal sent into the machine; true if a key was pushed.
  bool ReadKeys(Machine& machine, bool wait);
  bool HandleEscape(Machine& machine);
  void ReadRawByte(Machine& machine);

  int screenFd_;
  FILE* screenFile_ = nullptr;
  screen* screen_ = nullptr;
  bool active_ = false;
  bool startFailed_ = false;
  ColourDepth depth_ = ColourDepth::k16;
  std::unique_ptr<TextView> textView_;
  std::unique_ptr<PictureRenderer> pictureRenderer_;
  bool showingNotice_ = false;
  bool showingPicture_ = false;
  bool pictureValid_ = false;
  int pictureColumns_ = 0, pictureRows_ = 0;
  std::chrono::steady_clock::time_point lastPicture_;
  std::unique_ptr<uint8_t[]> lastVga_;
  uint8_t lastDac_[768] = {};
  StderrCapture stderrCapture_;
  int closedInputReads_ = 0;
};

}  // namespace zeb::platform
