// A small IWAD for runs of the real program that play: a piece of music that
// never ends (a note held for days), Freedoom's longest sound, a speaker
// sound as long, the instrument bank and settings with the Sound Blaster
// chosen.
#pragma once

#include <string>

#include "tests/driver.h"

namespace zeb::testing {

// Entry 1 of the IWAD: the endless piece; entry 2 (one Down away): the sound;
// entry 3: the speaker sound.
void WritePlaybackFolder(const ScratchDir& dir);

// Keys (DOS codes, as a pipe carries them).
inline const std::string kDownKey = std::string("\0P", 2);
inline const std::string kEscapeKey = "\x1b";

}  // namespace zeb::testing
