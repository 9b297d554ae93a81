// Standard MIDI files (format 0 and 1) turned into the MUS score the player
// runs, so that music made for today's WADs plays on the same engine. Knows
// nothing of the chip: bytes in, score bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeb/music/mus_timing.h"

namespace zeb {

// Whether the data begins like a standard MIDI file ("MThd").
bool IsMidiFile(const uint8_t* data, size_t size);

// Converts a MIDI file into the event groups of a MUS score, ending with the
// end-of-score event; the score starts at its first byte (no MUS header).
// Channels of further ports (port meta events) take free score channels;
// past 15 melodic channels they share those of the first port.
// Returns false, with the score empty, when the data is not a MIDI file of
// format 0 or 1 or has no track. A track that claims more bytes than the file
// holds, or that breaks off inside an event, is read as far as it goes; a
// file so damaged that what can be read of it starts no note is refused.
bool ConvertMidiToMus(const uint8_t* data, size_t size, std::vector<uint8_t>& score);

enum class MidiToMusResult {
  kDone,
  kNotMidi,          // not a MIDI file of format 0 or 1 with a track, or unreadable
  kFormat2,          // independent patterns, not one piece
  kTooManyChannels,  // more melodic channels play than the score's 15
  kTooLong,          // the score would pass the 64 KB a MUS header can tell
};

// A whole MUS resource for a MIDI file: the 16-byte header, the list of the
// instruments it plays, the score. A file that MUS cannot hold is refused
// and resource left empty.
MidiToMusResult ConvertMidiToMusResource(const uint8_t* data, size_t size, std::vector<uint8_t>& resource);

}  // namespace zeb
