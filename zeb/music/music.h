// The MUS player's entry points used outside the music code.
#pragma once

#include "zeb/platform/dos_file.h"

namespace zeb {

// RET on a music resource: plays it in the background on the FM chip.
void PlayMusic();
// Reads the instrument bank from an open GENMIDI.OP2. 0 on success, -1 not.
int LoadBank(platform::DosFile& file);
// Frees the instrument bank.
void ReleaseBank();
// Stops the music: clock interrupt off, chip silent, MusicPlaying cleared.
void StopMusic();
// True when the piece playing in the background has ended.
bool MusicEnded();

}  // namespace zeb
