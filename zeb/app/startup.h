// The composition root: program entry, command line and the start-up
// sequence that wires the browser, the music player, the texture editor and
// the batch operations together, and the reset of every module's state.
#pragma once

#include <string>
#include <vector>

#include "zeb/core/run.h"

namespace zeb {

// Runs ZEB with the given arguments (without the program name) on the
// machine's current presenter. Returns the process exit status (ExitStatus; kExitFailed also when
// -undo had nothing it could undo).
int ZebMain(const std::vector<std::string>& arguments);

// Whether a run with these arguments reaches the browser (rather than a
// batch operation or the help), the only place that plays sound or music.
bool ReachesBrowser(const std::vector<std::string>& arguments);

// Puts the shared state (core/globals.h) and every module's own state back
// to its start value and closes open files.
void ResetGlobals();

}  // namespace zeb
