/*
 * Holds the classification globals, all zero until set, and the level resource names.
 */
#include "zeb/lumps/lump_kinds.h"

namespace zeb {

int16_t GraphicKind = 0;
int16_t SoundFlag = 0;
int16_t SpeakerFlag = 0;
int16_t MusicFlag = 0;
uint8_t TextScreenFlag = 0;
int16_t ColourTableFlag = 0;
int16_t PictureSizeX = 0;
int16_t PictureSizeY = 0;
int16_t PictureXOffset = 0;
int16_t PictureYOffset = 0;

const char* const LevelLumpNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES",   "SECTORS",  "REJECT",   "BLOCKMAP"};

// 'M' | 'T' << 8 puts 'M' in the low byte, so this matches only when the first bytes were loaded
// into the words low byte first.
bool HeaderIsMidi() { return PictureSizeX == ('M' | 'T' << 8) && PictureSizeY == ('h' | 'd' << 8); }

}  // namespace zeb
