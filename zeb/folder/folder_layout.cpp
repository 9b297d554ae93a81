/*
 * Holds the tables of deutex's folder layout and the small lookups over them. SectionExtensions
 * maps each section to its list of extensions, and falls back to .lmp for a value outside the
 * switch. The namespace table pairs each of sprites, patches and flats with both accepted
 * spellings of its markers and with the markers a build writes by default. NamespaceOf returns
 * null for every other section. DefaultOffsets and IsClassicLevelLump apply fixed rules.
 */
#include "zeb/folder/folder_layout.h"

namespace zeb::batch {

namespace {

constexpr const char* kLevelExtensions[] = {".wad"};
constexpr const char* kLumpExtensions[] = {".lmp"};
constexpr const char* kTextureExtensions[] = {".txt"};
// Digitised sounds, and the PC speaker's as text.
constexpr const char* kSoundExtensions[] = {".wav", ".txt", ".voc"};
// Music keeps its format: MUS or a MIDI file.
constexpr const char* kMusicExtensions[] = {".mus", ".mid"};
constexpr const char* kPictureExtensions[] = {".png"};

constexpr Namespace kNamespaces[] = {
    {FolderSection::kSprites, {"S_START", "SS_START"}, {"S_END", "SS_END"}, "SS_START", "SS_END"},
    {FolderSection::kPatches, {"P_START", "PP_START"}, {"P_END", "PP_END"}, "PP_START", "PP_END"},
    {FolderSection::kFlats, {"F_START", "FF_START"}, {"F_END", "FF_END"}, "FF_START", "F_END"},
};

constexpr const char* kClassicLevelLumps[] = {"THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",   "SSECTORS",
                                              "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};

}  // namespace

std::span<const char* const> SectionExtensions(FolderSection section) {
  switch (section) {
    case FolderSection::kLevels: return kLevelExtensions;
    case FolderSection::kLumps: return kLumpExtensions;
    case FolderSection::kTexture1:
    case FolderSection::kTexture2: return kTextureExtensions;
    case FolderSection::kSounds: return kSoundExtensions;
    case FolderSection::kMusics: return kMusicExtensions;
    case FolderSection::kGraphics:
    case FolderSection::kSprites:
    case FolderSection::kPatches:
    case FolderSection::kFlats: return kPictureExtensions;
  }
  return kLumpExtensions;
}

std::span<const Namespace> Namespaces() { return kNamespaces; }

const Namespace* NamespaceOf(FolderSection section) {
  for (const Namespace& space : kNamespaces)
    if (space.section == section) return &space;
  return nullptr;
}

bool IsStartOf(const Namespace& space, std::string_view name) {
  return name == space.starts[0] || name == space.starts[1];
}

bool IsEndOf(const Namespace& space, std::string_view name) { return name == space.ends[0] || name == space.ends[1]; }

void DefaultOffsets(FolderSection section, int width, int height, int16_t& left, int16_t& top) {
  if (section == FolderSection::kSprites || section == FolderSection::kPatches) {
    left = static_cast<int16_t>(width / 2);
    // For example, a 64 by 128 patch gets left 32 and top 123.
    top = static_cast<int16_t>(height - 5);
    return;
  }
  left = top = 0;
}

bool IsClassicLevelLump(std::string_view name) {
  for (const char* level : kClassicLevelLumps)
    if (name == level) return true;
  return false;
}

}  // namespace zeb::batch
