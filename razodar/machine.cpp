/*
 * Writes console text to standard output, reads keys from standard input, and before each key wait
 * reads the visible VGA screen, saves it when it has rows, and shows it.
 */
#include "razodar/machine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace razodar {

void Presenter::Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void StreamPresenter::WaitKey() {
  if (ended_) return;
  uint8_t byte = 0;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
  // End of input or a read error marks the stream ended, so every later wait returns at once.
  if (got != 1) ended_ = true;
}

void Machine::WaitKey() {
  vga.ReadVisible(screen_);
  if (screen_.rows > 0) screenshots_.Save(screen_);
  presenter_.Show(screen_);
  presenter_.WaitKey();
}

}  // namespace razodar
