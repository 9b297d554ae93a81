// Music in and out: F3 on a music resource writes a standard MIDI file (or,
// under a ".MUS" name, a MUS resource); F7, F8 and F9 bring a MIDI or MUS
// file in, stored in the format of the resource it replaces.
#pragma once

// The browser reaches them as dispatched commands.
#include "zeb/browser/dispatched_commands.h"
