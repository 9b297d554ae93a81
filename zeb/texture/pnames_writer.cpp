#include "zeb/texture/pnames_writer.h"

#include <cstring>
#include <vector>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/little_endian.h"
#include "zeb/texture/boxes.h"
#include "zeb/texture/pnames_list.h"
#include "zeb/texture/resource_output.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

int16_t Failed() {
  DrawDirectoryScreen();
  DrawPNamesList();
  ShowMessage(3);
  return -1;
}

std::vector<uint8_t> PNamesBytes() {
  std::vector<uint8_t> bytes(4 + 8 * static_cast<size_t>(PNameCount), 0);
  platform::StoreLe32(bytes.data(), PNameCount);
  for (uint16_t p = 0; p < PNameCount; ++p)
    std::memcpy(bytes.data() + 4 + 8 * p, PNamesTable[p].name, strnlen(PNamesTable[p].name, 8));
  return bytes;
}

}  // namespace

int16_t SavePNamesData(const std::string& output) {
  const OutputKind kind = OutputKindOf(output, false, true);
  if (kind == OutputKind::kNone) return Failed();
  ShowNoticeBox("          Saving PNames Data...         ");
  if (IsOpenWad(output)) return Failed();
  auto temp = platform::DosFile::Open(kTempFileName, "wb+");
  if (!temp) return Failed();
  const std::vector<uint8_t> bytes = PNamesBytes();
  const bool written = temp->Write(bytes.data(), bytes.size()) == bytes.size();
  if (!temp->Close() || !written) {
    platform::DosDelete(kTempFileName);
    return Failed();
  }
  if (!DeliverTempFile(output, kind, "PNAMES")) return Failed();
  DrawDirectoryScreen();
  DrawPNamesList();
  return 1;
}

}  // namespace zeb
