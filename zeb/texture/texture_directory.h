// The texture directory: the textures of a TEXTURE resource as a list, the
// patches of one, and the texture composed on the graphics screen.
#pragma once

#include <cstdint>
#include <vector>

#include "zeb/texture/texture_resource.h"

namespace zeb {

// The texture resource read last; kept after the directory closes (the
// PNames list shows texture names from it).
extern std::vector<TextureEntry> TextureTable;
extern uint16_t TextureCount;
// The directory entry of the texture resource being shown.
extern int TextureResourceEntry;
// List position, kept between visits.
extern int32_t TextureListTop;
extern int32_t TextureCursorRow;
// The highlighted texture's values, read from the file with each panel.
extern int16_t TextureWidth;
extern int16_t TextureHeight;
extern int16_t TexturePatchCount;

// PNameEntry.texture of a patch that no texture of the resource uses.
constexpr int16_t kNoTexture = 999;

// The texture state as the program starts: no table, list at the top.
void ResetTextureState();

// Reads the current entry's texture resource and runs the directory's keys
// until ESC. (Declared for the browser in pending_commands.h.)
void OpenTextureDirectory();
// What reading a texture resource found, for telling the user of damage.
struct TextureLoad {
  TextureNamesRead names;
  int cutRecords = 0;  // textures whose patch records run past the resource
  bool Damaged() const { return names.damaged || cutRecords > 0; }
};

// Reads the texture resource of entry TextureResourceEntry of OpenWad into
// TextureTable and notes in PNamesTable which texture uses each patch.
TextureLoad LoadTextureResource();
void DrawTexturePanel();
// The highlighted texture composed into dest (320 x 200) at its centred
// place, clipped to its rectangle; false when the list is empty.
bool ComposeTexture(uint8_t* dest);
// RET: the highlighted texture on the graphics screen until a key.
void ViewTexture();

// The highlighted texture's record, read afresh from the open WAD; false
// when there is none or its header lies outside the resource.
bool ReadHighlightedTexture(TextureRecord& record);

// Whether the texture directory has a highlighted texture.
bool HasHighlightedTexture();
// The highlighted texture's name (empty when the list is empty).
const char* HighlightedTextureName();

}  // namespace zeb
