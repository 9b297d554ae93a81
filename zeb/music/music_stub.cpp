// Placeholders until the music player is built: no bank loads, nothing plays.
#include "zeb/core/globals.h"
#include "zeb/music/music.h"

namespace zeb {

int LoadBank(platform::DosFile& file) {
  (void)file;
  return -1;
}
void ReleaseBank() {}
void StopMusic() { MusicPlaying = 0; }
bool MusicEnded() { return true; }

}  // namespace zeb
