// A MUS resource as a standard MIDI file, the format every sequencer reads:
// bytes in, file bytes out, nothing of the chip or the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb {

// Writes a MIDI file of format 0 with one track: the MUS channels on their
// MIDI channels (percussion 15 on 9, 9 to 14 on 10 to 15), the controllers
// on theirs, one tick per unit of score delay at 140 ticks a second (70 per
// quarter note at 500,000 microseconds per quarter). A play event without a
// volume takes the channel's last one (100 at the start, as the player
// does). The track ends at the end event, or where the score breaks off.
// False, with midi empty, when the data is not a MUS resource whose score
// lies inside it, or when the score breaks off in its first event or delay.
bool ConvertMusToMidi(const uint8_t* data, size_t size, std::vector<uint8_t>& midi);

// MIDI channel of a MUS channel, and the reverse.
uint8_t MidiChannelOfMus(uint8_t channel);
uint8_t MusChannelOfMidi(uint8_t channel);

}  // namespace zeb
