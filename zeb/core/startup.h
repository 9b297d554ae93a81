// Program entry, command line and the single orderly exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeb/core/exit_status.h"

namespace zeb {

// Runs ZEB with the given arguments (without the program name) on the
// machine's current presenter. Returns the process exit status (ExitStatus).
int ZebMain(const std::vector<std::string>& arguments);

// Whether a run with these arguments reaches the browser (rather than a
// batch operation or the help), the only place that plays sound or music.
bool ReachesBrowser(const std::vector<std::string>& arguments);

// Ends the run: restores the screen, releases the buffers, returns to the
// start directory, closes the WAD and stops the music. Code 2: no IWAD (the
// files looked for are named; exit status kExitNoWad); 3: no memory
// (kExitFailed). Never returns (it unwinds to ZebMain).
[[noreturn]] void Terminate(int16_t code);
// Ends the run as Terminate(0) does, after a failure whose message the
// caller has printed; the process exits with status.
[[noreturn]] void TerminateFailed(ExitStatus status);

// FileList, WorkBufferA, WorkBufferB and CopyBuffer; terminates with 3 when
// they cannot be had.
void AllocateWorkBuffers();
// Releases the four work buffers (the DOS shell does around the shell).
void ReleaseWorkBuffers();

// The IWADs the program looks for in the current folder, in this order.
inline constexpr const char* kIwadNames[] = {"DOOM2.WAD", "DOOM.WAD", "HERETIC.WAD"};

// Opens DOOM2.WAD, DOOM.WAD or HERETIC.WAD ("rb+") as OpenWad; false if none.
bool SearchIwad();

}  // namespace zeb
