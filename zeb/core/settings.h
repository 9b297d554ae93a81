// The eleven setting bytes, their file ZEB.CFG and the values derived from them.
#pragma once

#include <cstdint>

namespace zeb {

// Index of each setting in Settings, in ZEB.CFG's order; named by the labels
// of the setup screen.
enum SettingIndex {
  kPrimaryGraphicFormat = 0,  // 1 GIF, 2 PCX, 3 PNG
  kPrimarySoundFormat,        // 1 WAV, 2 VOC
  kPrimaryTextureFormat,      // 1 WAD, 2 RAW, 3 TXT
  kSoundOutputSB,             // 1 selected
  kSoundOutputSP,             // 1 selected
  kWindowAndRealPalette,      // 1 NO, 2 YES
  kPutMarkedToOnePwad,        // 1 NO, 2 YES
  kDirectorySort,             // 1 NAME, 2 DATE
  kMarkingColor,              // 1 BLUE, 4 RED
  kSbBaseAdress,              // 0 220h, 1 240h
  kPaletteChoice,             // 0 DOOM, 1 HERETIC
  kSettingCount
};

extern uint8_t Settings[kSettingCount];
extern uint16_t SbBasePort;

// The built-in values used when ZEB.CFG is missing.
void SetDefaultSettings();
// Reads ZEB.CFG; a short file sets only what it holds. False when the file
// cannot be opened.
bool ReadSettings();
// Writes the eleven bytes to ZEB.CFG. False when it cannot be created or written.
bool WriteSettings();
// SbBasePort and entry 247 of both game palettes from the settings.
void ApplyDerivedValues();

}  // namespace zeb
