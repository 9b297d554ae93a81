// What deutex's folder layout says beyond wadinfo.txt itself: the files a
// section's resources are kept in, the namespaces of sprites, patches and
// flats with their markers, the offsets a picture gets when none are given,
// and the lumps a level is made of.
#pragma once

#include <span>
#include <string_view>

#include "zeb/folder/wadinfo.h"

namespace zeb::batch {

// The patch names the textures of a folder written by -x are numbered by,
// when wadinfo.txt lists no PNAMES: the bytes of the WAD's PNAMES. deutex
// does not read it.
inline constexpr const char* kPatchNamesFile = "textures/pnames.lmp";

// The file extensions a section's resources are looked for with, in this
// order (".png"); the first is the one written.
std::span<const char* const> SectionExtensions(FolderSection section);

// Sprites, patches and flats lie between markers. The start and end names
// each kind is known by (S_START and deutex's SS_START, ...), and those a
// build writes when wadinfo.txt gives none: deutex's, which leave the
// IWAD's own markers to the game (SS_START, SS_END; PP_START, PP_END;
// FF_START, F_END).
struct Namespace {
  FolderSection section;
  const char* starts[2];
  const char* ends[2];
  const char* defaultStart;
  const char* defaultEnd;
};
std::span<const Namespace> Namespaces();
const Namespace* NamespaceOf(FolderSection section);
bool IsStartOf(const Namespace& space, std::string_view name);
bool IsEndOf(const Namespace& space, std::string_view name);

// The offsets of a picture whose wadinfo.txt line and PNG give none:
// deutex's, the middle of the bottom for sprites and patches (width / 2,
// height - 5), the top left corner for other graphics.
void DefaultOffsets(FolderSection section, int width, int height, int16_t& left, int16_t& top);

// The lumps that follow a level's marker: the classic ones (THINGS ...
// BLOCKMAP, BEHAVIOR and SCRIPTS of Hexen's format), or TEXTMAP up to
// ENDMAP (UDMF).
bool IsClassicLevelLump(std::string_view name);

}  // namespace zeb::batch
