/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP while a hold count is above zero, keeping
 * the actions found before for the last release. The handler runs the cleanups in a fixed order
 * (audio, terminal restorer, stderr captures) and then re-raises the signal under its default
 * action.
 */
#include "zeb/platform/termination_signals.h"

#include <csignal>

#include "zeb/platform/audio_output.h"
#include "zeb/platform/stderr_capture.h"

namespace zeb::platform {

namespace {

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
struct sigaction previousActions[kSignalCount];
int holds = 0;
void (*volatile terminalRestorer)() = nullptr;

void OnTerminatingSignal(int signal) {
  SilenceAudioFromSignal();
  // The volatile pointer is read once into a local, so the null check and the call use the same
  // value.
  if (void (*restore)() = terminalRestorer) restore();
  StderrCapture::EndAllFromSignal();
  std::signal(signal, SIG_DFL);
  // The delivered signal stays blocked inside its handler, so this only makes it pending. When the
  // handler returns, it is delivered under SIG_DFL and ends the process.
  std::raise(signal);
}

}  // namespace

void HoldTerminationHandlers() {
  // Only the first hold installs, so previousActions keeps what was there before the program took
  // its first hold.
  if (holds++ > 0) return;
  struct sigaction action = {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  // One cleanup at a time: the others wait until the first has ended the process.
  for (int signal : kHandledSignals) sigaddset(&action.sa_mask, signal);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kHandledSignals[i], &action, &previousActions[i]);
}

void ReleaseTerminationHandlers() {
  // A release without a hold does nothing.
  if (holds == 0 || --holds > 0) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kHandledSignals[i], &previousActions[i], nullptr);
}

void SetTerminalRestorer(void (*restore)()) { terminalRestorer = restore; }

}  // namespace zeb::platform
