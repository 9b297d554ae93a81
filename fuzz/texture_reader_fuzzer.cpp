// The texture resource reader and the PNAMES reader on arbitrary resources:
// the first two bytes give the length of the PNAMES part, the rest is the
// texture resource. Both go into a WAD with one patch, which is read as the
// program reads its IWAD; then every texture is composed, and the resource
// is renumbered for the names without the first, as the PNAMES save does.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/app/startup.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/little_endian.h"
#include "zeb/texture/patch_renumbering.h"
#include "zeb/texture/texture_directory.h"

namespace {

void AddLump(std::vector<uint8_t>& wad, std::vector<uint8_t>& directory, const char* name, const uint8_t* data,
             size_t size) {
  uint8_t record[16] = {};
  zeb::platform::StoreLe32(record, static_cast<uint32_t>(wad.size()));
  zeb::platform::StoreLe32(record + 4, static_cast<uint32_t>(size));
  std::strncpy(reinterpret_cast<char*>(record + 8), name, 8);
  directory.insert(directory.end(), record, record + 16);
  wad.insert(wad.end(), data, data + size);
}

// An 2 x 2 picture: two columns of one post each.
const uint8_t kPatch[] = {2, 0, 2, 0, 0, 0, 0, 0, 16, 0, 0, 0, 22, 0, 0, 0,
                          0, 2, 0, 9, 9, 0, 0xFF, 0, 2, 0, 7, 7, 0, 0xFF};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  zeb::SetDefaultSettings();
  zeb::QuietLoad = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = zeb::platform::LoadLe16(data);
  if (split > size - 2) split = size - 2;
  std::vector<uint8_t> wad(12, 0), directory;
  std::memcpy(wad.data(), "IWAD", 4);
  AddLump(wad, directory, "PNAMES", data + 2, split);
  AddLump(wad, directory, "PATCHA", kPatch, sizeof kPatch);
  AddLump(wad, directory, "TEXTURE1", data + 2 + split, size - 2 - split);
  zeb::platform::StoreLe32(wad.data() + 4, 3);
  zeb::platform::StoreLe32(wad.data() + 8, static_cast<uint32_t>(wad.size()));
  wad.insert(wad.end(), directory.begin(), directory.end());
  zeb::fuzz::InputAsFile("FUZZ.WAD", wad.data(), wad.size());

  zeb::ResetGlobals();
  zeb::ReadPNames = 1;
  zeb::QuietLoad = 1;
  zeb::OpenWad = zeb::platform::DosFile::Open("FUZZ.WAD", "rb");
  if (!zeb::OpenWad) return 0;
  zeb::ReadWadDirectory();
  zeb::TextureResourceEntry = 2;
  zeb::LoadTextureResource();
  // The screen the textures are composed on, kept from input to input.
  static std::vector<uint8_t> screen(64000);
  // Each texture in turn under the cursor, composed as the viewer does.
  for (int i = 0; i < zeb::TextureCount && i < 64; ++i) {
    zeb::TextureListTop = static_cast<int16_t>(i);
    zeb::TextureCursorRow = 2;
    zeb::ComposeTexture(screen.data());
  }
  zeb::OpenWad.reset();
  std::vector<std::string> names = zeb::PatchNamesIn(std::vector<uint8_t>(data + 2, data + 2 + split));
  const std::vector<std::string> oldNames = names;
  if (!names.empty()) names.erase(names.begin());
  zeb::RenumberPatches(std::vector<uint8_t>(data + 2 + split, data + size), oldNames, names);
  return 0;
}
