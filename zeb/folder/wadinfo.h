// wadinfo.txt, the list of a WAD's resources in deutex's folder layout:
//
//   [sprites]                 a section: the kind of the lines below it
//   POSSA1  17  50            a resource: its name, offsets where they apply
//   S_START                   a marker: a name ending in _START or _END,
//                             which no file stands for
//   BAR1B0 = bar1b0~1  5  7   the file named, not taken from the name
//   BAR1B0 *                  the data of the line before, once more
//
// "#" and ";" begin a comment. Each resource's file lies in the section's
// folder, named after the resource in lower case ("\" as "^"). Names that
// hold other bytes than letters, digits and _-[]\ write those as %XX (hex),
// so that every name survives the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::batch {

enum class FolderSection { kLevels, kLumps, kTexture1, kTexture2, kSounds, kMusics, kGraphics, kSprites, kPatches, kFlats };

// "levels", "lumps", ... as in the section headers.
const char* SectionName(FolderSection section);
// The folder its files lie in: "levels", "lumps", "textures", ...
const char* SectionFolder(FolderSection section);
std::optional<FolderSection> SectionNamed(std::string_view name);

struct WadinfoLine {
  FolderSection section = FolderSection::kLumps;
  std::string name;  // the lump's name, 1 to 8 bytes as stored
  std::string file;  // the file's stem, with no extension
  bool namedFile = false;  // the stem was given after "="
  bool repeat = false;     // "*": the data of the line before
  bool hasOffsets = false;
  int16_t left = 0, top = 0;
  int line = 0;
};

struct WadinfoFault {
  int line = 0;
  std::string message;
};

// The lines of a wadinfo.txt, in order; false at the first line that cannot
// be read, with fault set.
bool ParseWadinfo(std::string_view text, std::vector<WadinfoLine>& lines, WadinfoFault& fault);

// A name as wadinfo.txt holds it, and back: letters are upper-cased there
// (as deutex does); false for a name of more than 8 bytes or a broken %XX.
std::string EncodeLumpName(std::string_view name);
bool DecodeLumpName(std::string_view text, std::string& name);
// The file stem of a name: its encoded form in lower case, "\" as "^".
std::string FileStem(std::string_view name);

// Whether a name is a marker's, as a namespace or a sub-namespace is
// delimited (S_START, P1_END, FF_START).
bool IsMarkerName(std::string_view name);

// One line of wadinfo.txt as it is written for a resource.
std::string FormatWadinfoLine(const WadinfoLine& line);

}  // namespace zeb::batch
