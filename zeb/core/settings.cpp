/*
 * Holds the eleven setting bytes and the Sound Blaster port, fills them from built-in defaults or
 * from ZEB.CFG, and saves them. The port is derived in both ReadSettings and ApplyDerivedValues.
 * ApplyDerivedValues also writes colour 247 of both game palettes.
 */
#include "zeb/core/settings.h"

#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"

namespace zeb {

uint8_t Settings[kSettingCount];
uint16_t SbBasePort = 0x220;

void SetDefaultSettings() {
  static const uint8_t kDefaults[kSettingCount] = {1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0};
  for (int i = 0; i < kSettingCount; ++i) Settings[i] = kDefaults[i];
  SbBasePort = 0x220;
}

bool ReadSettings() {
  AuxFile = DosFile::Open("ZEB.CFG", "rb");
  if (!AuxFile) return false;
  for (int i = 0; i < kSettingCount; ++i) {
    uint8_t value;
    // A short file stops the loop here, so later settings keep what they held before (the defaults
    // when SetDefaultSettings ran first).
    if (!AuxFile->ReadU8(value)) break;
    Settings[i] = value;
  }
  AuxFile.reset();
  SbBasePort = Settings[kSbBaseAdress] != 0 ? 0x240 : 0x220;
  return true;
}

bool WriteSettings() {
  AuxFile = DosFile::Open("ZEB.CFG", "wb+");
  if (!AuxFile) return false;
  bool ok = AuxFile->Write(Settings, kSettingCount) == kSettingCount;
  // Close runs even after a short write, and the result fails if either step fails.
  ok = AuxFile->Close() && ok;
  AuxFile.reset();
  return ok;
}

void ApplyDerivedValues() {
  SbBasePort = Settings[kSbBaseAdress] != 0 ? 0x240 : 0x220;
  // Value 1 (NO) makes colour 247 black; any other value makes it 0,63,63 on the DAC's 6-bit
  // scale.
  uint8_t background = Settings[kWindowAndRealPalette] == 1 ? 0 : 63;
  for (uint8_t* palette : {DoomPalette, HereticPalette}) {
    palette[247 * 3] = 0;
    palette[247 * 3 + 1] = background;
    palette[247 * 3 + 2] = background;
  }
}

}  // namespace zeb
