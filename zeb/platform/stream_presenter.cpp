#include "zeb/platform/stream_presenter.h"

#include <unistd.h>

#include "zeb/platform/cp437.h"
#include "zeb/platform/machine.h"

namespace zeb::platform {

bool IsAltLetterScanCode(uint8_t scan) {
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

void StreamPresenter::WaitForInput(Machine& machine) {
  uint8_t byte = 27;
  if (!ended_ && read(STDIN_FILENO, &byte, 1) != 1) {
    ended_ = true;
    byte = 27;
  }
  if (ended_) {
    machine.PushKey(27);
    return;
  }
  bool alt = afterZero_ && IsAltLetterScanCode(byte);
  afterZero_ = byte == 0 && !afterZero_;
  machine.PushKey(byte, alt);
}

void StreamPresenter::ConsoleOutput(std::string_view cp437) {
  std::string text = Cp437ToUtf8(cp437, false);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace zeb::platform
