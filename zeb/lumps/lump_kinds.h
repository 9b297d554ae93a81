// The kind of the entry under the cursor, as the status panel's
// classification (browser/classify.h) decided it, and the first words of its
// data: what the viewers, the exports and the imports go by.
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
// 1 for a palette lump, 2 for a colour-map lump (zeb/view/colour_tables.h).
extern int16_t ColourTableFlag;
// The first four 16-bit words of the entry's data.
extern int16_t PictureSizeX;
extern int16_t PictureSizeY;
extern int16_t PictureXOffset;
extern int16_t PictureYOffset;

// The ten per-map resource names, THINGS to BLOCKMAP.
extern const char* const LevelLumpNames[10];

// Whether the classified entry's first bytes are "MThd": a standard MIDI file.
bool HeaderIsMidi();

}  // namespace zeb
