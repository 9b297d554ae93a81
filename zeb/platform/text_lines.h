// Reading the text files of a WAD's source folder a line and a number at a
// time (wadinfo.txt, texture definitions, speaker tones).
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace zeb::platform {

// The text up to the next line feed (without it), taken off the front of text.
inline std::string_view TakeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

// A whole word as a signed 16-bit number, a leading '+' allowed.
inline bool ParseInt16(std::string_view word, int16_t& value) {
  int number = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data() + (word.size() > 1 && word[0] == '+'), end, number);
  if (error != std::errc() || stop != end || number < INT16_MIN || number > INT16_MAX) return false;
  value = static_cast<int16_t>(number);
  return true;
}

}  // namespace zeb::platform
