/*
 * Show redraws the count at most once per kRedrawInterval, and only when the console is a
 * terminal. Draw rewrites the line in place after a carriage return. End, which the destructor
 * also runs, finishes a drawn line with one newline, so a second call adds nothing.
 */
#include "zeb/batch/progress_line.h"

#include "zeb/platform/machine.h"

namespace zeb::batch {

namespace {

// A terminal redrawn more often than this only costs time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

}  // namespace

ProgressLine::ProgressLine(const char* verb, size_t total)
    : verb_(verb), total_(total), shown_(platform::Pc().ConsoleIsTerminal()) {}

ProgressLine::~ProgressLine() { End(); }

void ProgressLine::Show(size_t done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // A count equal to total_ is always drawn, even inside the interval, so the line never stops
  // short of the last resource.
  if (drawn_ && now - lastDrawn_ < kRedrawInterval && done != total_) return;
  lastDrawn_ = now;
  Draw(done);
}

void ProgressLine::Draw(size_t done) {
  platform::Pc().ConsolePrintf("\r\360 %s resource %zu of %zu", verb_, done, total_);
  drawn_ = true;
}

void ProgressLine::End() {
  if (!drawn_) return;
  platform::Pc().ConsoleWrite("\n");
  drawn_ = false;
}

}  // namespace zeb::batch
