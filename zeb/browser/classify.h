// What the entry under the cursor is, decided from its name, size and first
// bytes, and shown in the status panel.
#pragma once

#include <cstdint>

namespace zeb {

extern int16_t GraphicKind;  // 0 none, 1 picture, 2 flat
extern int16_t SoundFlag;
// 1 for a PC speaker sound.
extern int16_t SpeakerFlag;
extern int16_t MusicFlag;
extern uint8_t TextScreenFlag;
// 1 for a palette lump, 2 for a colour-map lump (zeb/view/colour_tables.h).
extern int16_t ColourTableFlag;
// The first four 16-bit words of the entry's data.
extern int16_t PictureSizeX;
extern int16_t PictureSizeY;
extern int16_t PictureXOffset;
extern int16_t PictureYOffset;

// The ten per-map resource names, THINGS to BLOCKMAP.
extern const char* const LevelLumpNames[10];

// Classifies CurrentEntry and fills the status panel.
void ClassifyEntry();
// Whether the classified entry's first bytes are "MThd": a standard MIDI file.
bool HeaderIsMidi();

}  // namespace zeb
