/*
 * Decides what kind of output a typed name asks for, refuses to write over the open WAD, and moves
 * the temporary file into place.
 */
#include "zeb/texture/resource_output.h"

#include <cctype>

#include "zeb/core/globals.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

const char kTempFileName[] = "ZEB.TMP";

OutputKind OutputKindOf(const std::string& name, bool textAllowed, bool firstDotOnly) {
  // Only the letter after a dot counts. "OUT.TXT.WAD" gives kWad when every dot is tried. With
  // firstDotOnly it stops at T and gives kText if text is allowed, else kNone.
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
    const char next = dot + 1 < name.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[dot + 1]))) : 0;
    if (next == 'W') return OutputKind::kWad;
    if (next == 'R') return OutputKind::kRaw;
    if (next == 'T' && textAllowed) return OutputKind::kText;
    if (firstDotOnly) break;
  }
  return OutputKind::kNone;
}

bool IsOpenWad(const std::string& name) {
  if (!OpenWad) return false;
  auto file = platform::DosFile::Open(name, "rb");
  return file && file->SameFileAs(*OpenWad);
}

bool DeliverTempFile(const std::string& output, OutputKind kind, const char* lumpName) {
  (void)lumpName;
  if (kind == OutputKind::kWad) {
    platform::DosDelete(kTempFileName);
    return false;
  }
  if (platform::DosReplace(kTempFileName, output)) return true;
  platform::DosDelete(kTempFileName);
  return false;
}

}  // namespace zeb
