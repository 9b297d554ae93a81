// The end of the process by SIGHUP (the terminal closed), SIGTERM or SIGINT
// while it holds something that such an end would leave wrong: the audio
// thread falls silent, the terminal gets its ordinary mode back (where it
// still exists), what stderr held back is shown and its holding files are
// removed, and then the signal takes its usual course.
#pragma once

namespace zeb::platform {

// While at least one hold is taken the handlers are in place; the handlers
// found before come back when the last hold is released. Program thread only.
void HoldTerminationHandlers();
void ReleaseTerminationHandlers();

// Puts the terminal back from the handler, before stderr is restored; one
// at a time, nullptr for none.
void SetTerminalRestorer(void (*restore)());

}  // namespace zeb::platform
