// The sound conversions as the export and import commands use them: files
// named by FirstFieldText, the current entry of the open WAD, "ZEB.TMP".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeb/sound/sound_codecs.h"

namespace zeb {

// The bytes of CurrentEntry's lump, as many of them as the open WAD holds,
// up to limit.
std::vector<uint8_t> CurrentLumpBytes(size_t limit = SIZE_MAX);
// The bytes of CurrentEntry's lump a speaker sound can use: its header and
// at most 65,535 tones, whatever size the directory claims.
std::vector<uint8_t> CurrentSpeakerLumpBytes();

// Writes the sound lump of CurrentEntry as the file named by FirstFieldText:
// a VOC when the first "." of the name is followed by v/V, a WAV when by
// w/W, else the "Primary sound format". Every sample the lump holds is
// written, with its own rate (11025 Hz for 0, as it plays). A lump that is
// no sound (IsSoundLump) is refused as RET refuses it, with "Error playing
// sound resource!", and no file is made. Failures are shown ("Error writing
// file!"), and a file begun is removed.
void WriteSoundFile();
// Writes the PC speaker sound of CurrentEntry, as the speaker plays it, as a
// WAV file (unsigned 8-bit mono, 22050 Hz) named by FirstFieldText, or a VOC
// file when the name says so as for WriteSoundFile; failures as for
// WriteSoundFile.
void WriteSpeakerSoundFile();
// The file named by FirstFieldText as a sound; the sample count, 0 when the
// file cannot be read or is refused.
size_t ReadWavFile(sound::Sound& sound);
size_t ReadVocFile(sound::Sound& sound);
// Writes the sound as a game sound lump to "ZEB.TMP"; false when that file
// cannot be written.
bool WriteSoundLump(const sound::Sound& sound);

}  // namespace zeb
