// PC speaker sounds through the PC's own speaker: one tone per timer
// interrupt, 140 a second, on timer channel 2 and port 61h.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

// Plays the tone bytes (speaker_sound.h) with the system timer at 140 Hz
// meanwhile; a key ends it early and is consumed. The speaker is off at the
// end.
void PlaySpeakerTones(const std::vector<uint8_t>& tones);
// Installed on interrupt 08h while a speaker sound plays.
void SpeakerStepHandler();

}  // namespace zeb
