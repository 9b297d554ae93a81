// What every floor may ask of the run: its work buffers, the IWAD, its exit
// status and its single orderly end. The start-up sequence (app/startup.h)
// says what the end puts right before the run is left.
#pragma once

#include <cstdint>

#include "zeb/core/exit_status.h"

namespace zeb {

// The IWADs the browser looks for, in this order.
inline constexpr const char* kIwadNames[] = {"DOOM2.WAD", "DOOM.WAD", "HERETIC.WAD"};

// The error numbers of "Abnormal termination. Error #n!".
constexpr int16_t kErrorNoIwad = 2;    // the files looked for are named; exit status kExitNoWad
constexpr int16_t kErrorNoMemory = 3;  // exit status kExitFailed

// Thrown by Terminate to leave the program from any depth; ZebMain catches it.
// The usual ends (the help, a batch operation done, the browser left) return
// instead: a throw costs every run the unwinder and its tables.
struct ProgramEnd {};

// What the process returns; a failure sets it before the run ends.
ExitStatus RunExitStatus();
void SetRunExitStatus(ExitStatus status);

// What the end of a run does before it leaves (restores the screen,
// releases the buffers, returns to the start directory, closes the WAD and
// stops the music); code is the error number, 0 for none.
using RunEnd = void (*)(int16_t code);
void SetRunEnd(RunEnd end);

// Ends the run: the end set above, then a throw to ZebMain. Code
// kErrorNoIwad sets the exit status kExitNoWad, kErrorNoMemory kExitFailed.
[[noreturn]] void Terminate(int16_t code);
// Ends the run as Terminate(0) does, after a failure whose message the
// caller has printed; the process exits with status.
[[noreturn]] void TerminateFailed(ExitStatus status);

// FileList, WorkBufferA, WorkBufferB and CopyBuffer; terminates with
// kErrorNoMemory when they cannot be had.
void AllocateWorkBuffers();
// Releases the four work buffers (the DOS shell does around the shell).
void ReleaseWorkBuffers();

// Opens DOOM2.WAD, DOOM.WAD or HERETIC.WAD ("rb+") as OpenWad; false if none.
bool SearchIwad();

}  // namespace zeb
