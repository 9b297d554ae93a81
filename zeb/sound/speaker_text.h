// PC speaker sounds as text, the form deutex writes and reads: one tone
// byte a line, in decimal, 0 for silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::sound {

std::string SpeakerTonesToText(const std::vector<uint8_t>& tones);
// The tones of a text; false at the first line that is not a number from 0
// to 255 (blank lines are passed over), or that would be tone 65,536, with
// that line's number.
bool ParseSpeakerText(std::string_view text, std::vector<uint8_t>& tones, int& faultLine);
// The lump: format 0, the count, the tones.
std::vector<uint8_t> EncodeSpeakerLump(const std::vector<uint8_t>& tones);

}  // namespace zeb::sound
