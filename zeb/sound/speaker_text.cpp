/*
 * Converts PC speaker tones between bytes and decimal text, one tone a line, and packs tones into
 * a lump. ParseSpeakerText fills the vector that EncodeSpeakerLump packs behind a four-byte header
 * whose last two bytes hold the count. The parser stops at 65,535 tones so that the count always
 * fits those two bytes.
 */
#include "zeb/sound/speaker_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "zeb/platform/text_lines.h"

namespace zeb::sound {

std::string SpeakerTonesToText(const std::vector<uint8_t>& tones) {
  std::string text;
  // Each tone needs at most three digits and a newline ("255\n"), so the text never grows past
  // this reserve.
  text.reserve(tones.size() * 4);
  // The uint8_t is promoted to int, so the tone is written as a number rather than as a character.
  for (const uint8_t tone : tones) text += std::to_string(tone) + "\n";
  return text;
}

bool ParseSpeakerText(std::string_view text, std::vector<uint8_t>& tones, int& faultLine) {
  // Cleared first, so after a failure the vector holds the tones read before the faulting line.
  // faultLine is written only on failure.
  tones.clear();
  int lineNumber = 0;
  while (!text.empty()) {
    std::string_view line = platform::TakeLine(text);
    // Blank lines are counted too, so faultLine is the line's number in the text, counting from 1.
    ++lineNumber;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (line.empty()) continue;
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    // "12a" stops early, "-3" is an error for unsigned, and "300" exceeds 255; each of these
    // returns false.
    if (error != std::errc() || stop != line.data() + line.size() || value > 255) {
      faultLine = lineNumber;
      return false;
    }
    // Checked before the push, so the 65,536th tone is refused and the count never exceeds 65,535.
    if (tones.size() == UINT16_MAX) {
      faultLine = lineNumber;
      return false;
    }
    tones.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

std::vector<uint8_t> EncodeSpeakerLump(const std::vector<uint8_t>& tones) {
  // Sized at once: growing a four-byte vector draws a false bounds warning from GCC 12.
  std::vector<uint8_t> lump(4 + tones.size());
  // The count is little-endian: 300 tones give 44 then 1. Bytes 0 and 1 stay zero from the
  // vector's value-initialisation.
  lump[2] = static_cast<uint8_t>(tones.size());
  lump[3] = static_cast<uint8_t>(tones.size() >> 8);
  std::copy(tones.begin(), tones.end(), lump.begin() + 4);
  return lump;
}

}  // namespace zeb::sound
