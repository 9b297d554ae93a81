// The presenter for a run without a terminal: keys are read from standard
// input as DOS code bytes (0 and a scan code for extended keys), console
// output goes to standard output as UTF-8. When the input ends, every read
// gets ESC, so scripts and CI can drive the program and it never hangs.
#pragma once

#include "zeb/platform/presenter.h"

namespace zeb::platform {

class StreamPresenter : public Presenter {
 public:
  void WaitForInput(Machine& machine) override;
  void ConsoleOutput(std::string_view cp437) override;

 private:
  bool ended_ = false;
  bool afterZero_ = false;
};

// Whether scan is the scan code of an ALT+letter combination; such codes come
// only with ALT held, so a pipe can send them as 0 and the code.
bool IsAltLetterScanCode(uint8_t scan);

}  // namespace zeb::platform
