// The hex and character dump of a resource on the text screen.
#pragma once

#include <cstdint>

namespace zeb {

// Resource offset of the first byte on the page; a multiple of 16.
extern int32_t HexViewOffset;

// The 19 lines of the page at HexViewOffset for CurrentEntry.
void DrawHexPage();

}  // namespace zeb
