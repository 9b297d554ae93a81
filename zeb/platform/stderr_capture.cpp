/*
 * Redirects descriptor 2 into a private temporary file, or into /dev/null when none can be made,
 * and later puts the saved descriptor back, optionally copying the held bytes to it first. Active
 * captures form a chain from innermost through outer_, which Restore edits and the signal path
 * walks. Begin holds the termination handlers before anything exists to clean up, and Restore
 * releases them only after the capture has left the chain.
 */
#include "zeb/platform/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "zeb/platform/termination_signals.h"

namespace zeb::platform {

namespace {

// The innermost capture held; read by the signal handler.
StderrCapture* volatile innermost = nullptr;

}  // namespace

void StderrCapture::Begin() {
  // A second Begin on an active capture does nothing, so handlers are held once per capture.
  if (active()) return;
  // Before the file exists, so that no signal finds it without a handler.
  HoldTerminationHandlers();
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
                     "/zeb-stderr-XXXXXX";
  // mkstemp fills in the XXXXXX in place; path_ is set only for a real file, so later unlinks
  // never touch /dev/null.
  int log = mkstemp(path.data());
  if (log >= 0) path_ = path;
  else log = open("/dev/null", O_WRONLY);
  if (log < 0) {
    ReleaseTerminationHandlers();
    return;
  }
  // Text still in stdio's buffer belongs to the real stderr and must leave before the switch.
  std::fflush(stderr);
  // saved_ is what active() tests, so it is set only once the log is open.
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0) {
    close(log);
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
    ReleaseTerminationHandlers();
    return;
  }
  dup2(log, STDERR_FILENO);
  log_ = log;
  outer_ = innermost;
  innermost = this;
}

void StderrCapture::Replay() {
  // The log's offset sits after the last write; reading starts from byte 0.
  if (lseek(log_, 0, SEEK_SET) != 0) return;
  char buffer[1024];
  ssize_t n;
  while ((n = read(log_, buffer, sizeof buffer)) > 0) {
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = write(STDERR_FILENO, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) return;
      done += w;
    }
  }
}

void StderrCapture::End() { Restore(true); }

void StderrCapture::Discard() { Restore(false); }

void StderrCapture::Restore(bool replay) {
  if (!active()) return;
  // Flushed into the log first, so it is replayed in order with the rest.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  if (replay) Replay();
  close(log_);
  log_ = -1;
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
  // Out of the chain only now: a signal meanwhile still removes the file.
  StderrCapture* volatile* link = &innermost;
  while (*link != nullptr && *link != this) link = &(*link)->outer_;
  // Captures may end out of nesting order; a capture not in the chain leaves it unchanged.
  if (*link == this) *link = outer_;
  outer_ = nullptr;
  ReleaseTerminationHandlers();
}

void StderrCapture::EndFromSignal() {
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    Replay();
  }
  if (!path_.empty()) unlink(path_.c_str());
  // log_ stays open and path_ set; only active() turns false.
  saved_ = -1;
}

void StderrCapture::EndAllFromSignal() {
  while (StderrCapture* capture = innermost) {
    innermost = capture->outer_;
    capture->EndFromSignal();
  }
}

}  // namespace zeb::platform
