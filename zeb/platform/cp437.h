// Code page 437, the character set of the DOS text screen and console.
#pragma once

#include <string>
#include <string_view>

namespace zeb::platform {

extern const char32_t kCp437Glyphs[256];

void AppendUtf8(std::string& out, char32_t c);

// Bytes as UTF-8. With controlGlyphs the codes below 20h become their screen
// glyphs (0Dh the note sign); without, they stay control characters, as
// console output needs for line feeds.
std::string Cp437ToUtf8(std::string_view cp437, bool controlGlyphs);

}  // namespace zeb::platform
