#include "zeb/platform/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zeb::platform {

void StderrCapture::Begin() {
  if (active()) return;
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
                     "/zeb-stderr-XXXXXX";
  int log = mkstemp(path.data());
  if (log >= 0) path_ = path;
  else log = open("/dev/null", O_WRONLY);
  if (log < 0) return;
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0) {
    close(log);
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
    return;
  }
  dup2(log, STDERR_FILENO);
  log_ = log;
}

void StderrCapture::Replay() {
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
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  if (replay) Replay();
  close(log_);
  log_ = -1;
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

void StderrCapture::EndFromSignal() {
  if (!active()) return;
  dup2(saved_, STDERR_FILENO);
  Replay();
  if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace zeb::platform
