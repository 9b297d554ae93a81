// The presenter for a run without a terminal: keys are read from standard
// input as DOS code bytes (0 and a scan code for extended keys), console
// output goes to standard output as UTF-8. When the input ends, every read
// gets ESC, so scripts and CI can drive the program and it never hangs.
// Bytes are taken one at a time, so that a shell the program starts reads
// the rest of the input.
#pragma once

#include <chrono>
#include <string>

#include "zeb/platform/presenter.h"

namespace zeb::platform {

class StreamPresenter : public Presenter {
 public:
  ~StreamPresenter() override;
  void WaitForInput(Machine& machine) override;
  // A byte that has arrived (or the end of the input) is a key pressed
  // while the program plays or otherwise busy-waits.
  void PollInput(Machine& machine) override;
  void Refresh(Machine& machine) override;
  // Output is collected and written at line ends, before input is read,
  // before a command runs and at least every few hundredths of a second:
  // progress text printed piece by piece (one number per resource) would
  // otherwise cost one system call per piece.
  void ConsoleOutput(std::string_view cp437) override;
  bool ConsoleIsTerminal() const override;
  int RunCommand(Machine& machine, const std::string& program) override;

 private:
  void Flush();
  // Reads one byte and pushes it as a key, or ESC at the end of the input.
  void ReadKeyByte(Machine& machine);
  bool ended_ = false;
  bool afterZero_ = false;
  std::string pending_;
  std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
};

// Whether scan is the scan code of an ALT+letter combination; such codes come
// only with ALT held, so a pipe can send them as 0 and the code.
bool IsAltLetterScanCode(uint8_t scan);

}  // namespace zeb::platform
