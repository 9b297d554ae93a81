// How the texture and PNames writers deliver what they built in "ZEB.TMP":
// as the output file itself, or as a resource put into a patch WAD.
#pragma once

#include <string>
#include <vector>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

enum class OutputKind { kNone, kWad, kRaw, kText };

// The kind an output name asks for: the first "." followed by W, R or (with
// textAllowed) T, in either case. With firstDotOnly only the first "."
// counts.
OutputKind OutputKindOf(const std::string& name, bool textAllowed, bool firstDotOnly);

// Whether name is the WAD open in the browser (under any spelling).
bool IsOpenWad(const std::string& name);

// The directory of a WAD file other than the open one; false when the file
// is no WAD or its directory does not lie inside it.
bool ReadWadRecords(platform::DosFile& file, std::vector<WadDirEntry>& records);

// "ZEB.TMP" holds the finished file (RAW, TXT) or resource (WAD): the file
// replaces output in one step, or the resource goes into the PWAD output
// under lumpName. False when nothing was changed; "ZEB.TMP" is gone after.
bool DeliverTempFile(const std::string& output, OutputKind kind, const char* lumpName);

}  // namespace zeb
