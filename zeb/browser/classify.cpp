#include "zeb/browser/classify.h"

namespace zeb {

int16_t GraphicKind = 0;
int16_t SoundFlag = 0;
int16_t MusicFlag = 0;
uint8_t TextScreenFlag = 0;
int16_t PictureSizeX = 0;
int16_t PictureSizeY = 0;
int16_t PictureXOffset = 0;
int16_t PictureYOffset = 0;

void ClassifyEntry() {}

}  // namespace zeb
