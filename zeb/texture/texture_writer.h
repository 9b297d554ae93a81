// Saving the texture built in the patch editor: into a texture resource of a
// patch WAD, into a RAW texture resource, or as text lines.
#pragma once

namespace zeb {

// F10 in the patch editor. Failures are shown (message 3).
void SaveTextureData();

}  // namespace zeb
