// Saves the graphics screen as numbered PNG files while ZEB_SCREENSHOT names
// a folder: every frame that is up when the program waits for a key, once.
// Numbers go on after the highest in the folder; a missing folder is made
// (or stderr says why it cannot be).
#pragma once

#include <cstdint>
#include <string>

namespace zeb::platform {

class Machine;

// Called before a key read: in mode 13h with a DAC that is not all black,
// saves the frame unless it and the DAC equal the last one saved.
void MaybeSaveScreenshot(const Machine& machine);

// Writes 320 x 200 palette indices with a 6-bit DAC as an 8-bit indexed PNG.
bool WriteScreenPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac);

}  // namespace zeb::platform
