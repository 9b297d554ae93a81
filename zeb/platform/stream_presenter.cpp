/*
 * Collects console output as UTF-8 and writes it in batches, and turns standard input bytes into
 * machine keys. Each call that waits or hands the terminal to something else (WaitForInput,
 * Refresh, RunCommand, the destructor) flushes first, so a prompt is out before its answer is
 * read. Once a read fails or hits the end, ended_ stays set and every later key is ESC without
 * touching the input.
 */
#include "zeb/platform/stream_presenter.h"

#include <poll.h>
#include <unistd.h>

#include "zeb/platform/cp437.h"
#include "zeb/platform/machine.h"

namespace zeb::platform {

bool IsAltLetterScanCode(uint8_t scan) {
  // The three QWERTY letter rows: 16..25 q..p, 30..38 a..l, 44..50 z..m.
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

namespace {

constexpr auto kFlushInterval = std::chrono::milliseconds(40);
constexpr size_t kPendingLimit = 16 * 1024;

}  // namespace

StreamPresenter::~StreamPresenter() { Flush(); }

void StreamPresenter::Refresh(Machine& machine) {
  (void)machine;
  Flush();
}

int StreamPresenter::RunCommand(Machine& machine, const std::string& program) {
  Flush();
  return Presenter::RunCommand(machine, program);
}

void StreamPresenter::WaitForInput(Machine& machine) {
  Flush();
  ReadKeyByte(machine);
}

void StreamPresenter::PollInput(Machine& machine) {
  if (!ended_) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    // Nothing yet; a closed or failed input shows in revents and ends in
    // the read.
    if (poll(&input, 1, 0) <= 0 || input.revents == 0) return;
  }
  ReadKeyByte(machine);
}

void StreamPresenter::ReadKeyByte(Machine& machine) {
  uint8_t byte = 27;
  if (!ended_ && read(STDIN_FILENO, &byte, 1) != 1) ended_ = true;
  if (ended_) {
    machine.PushKey(27);
    return;
  }
  bool alt = afterZero_ && IsAltLetterScanCode(byte);
  // A 0 after a lone 0 completes the pair: bytes 0, 30 push 0 then 30 with ALT; bytes 0, 0, 30
  // push 30 as a plain key.
  afterZero_ = byte == 0 && !afterZero_;
  machine.PushKey(byte, alt);
}

void StreamPresenter::ConsoleOutput(std::string_view cp437) {
  pending_ += Cp437ToUtf8(cp437, false);
  auto now = std::chrono::steady_clock::now();
  // A newline, 16 KiB waiting, or 40 ms since the last write flushes.
  if (cp437.find('\n') != std::string_view::npos || pending_.size() >= kPendingLimit ||
      now - lastFlush_ >= kFlushInterval)
    Flush();
}

bool StreamPresenter::ConsoleIsTerminal() const { return isatty(STDOUT_FILENO) != 0; }

void StreamPresenter::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
    // On a failed write the rest is dropped, since pending_ is cleared regardless.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  lastFlush_ = std::chrono::steady_clock::now();
}

}  // namespace zeb::platform
