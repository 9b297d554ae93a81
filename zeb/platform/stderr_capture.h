// Holds back what is written on standard error while a full-screen display
// is up (a library's warning would land in the middle of it) and shows it
// once the terminal is given back. Meanwhile it sits in a file under
// $TMPDIR, so that a crash report written then survives the crash; SIGHUP,
// SIGTERM and SIGINT remove it (termination_signals.h). Captures nest: each
// holds what was written while it was the innermost.
#pragma once

#include <string>

namespace zeb::platform {

class StderrCapture {
 public:
  ~StderrCapture() { End(); }

  // From now on, file descriptor 2 writes into the holding file.
  void Begin();
  // Descriptor 2 is the original again and the held text is written to it.
  void End();
  // As End, but the held text is dropped.
  void Discard();
  // As End for every capture still held, innermost first, with only calls
  // a signal handler may make.
  static void EndAllFromSignal();
  bool active() const { return saved_ >= 0; }

 private:
  void Restore(bool replay);
  void Replay();
  void EndFromSignal();
  int saved_ = -1;
  int log_ = -1;
  std::string path_;
  StderrCapture* volatile outer_ = nullptr;  // the capture held before this one
};

}  // namespace zeb::platform
