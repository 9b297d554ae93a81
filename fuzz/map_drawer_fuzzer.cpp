// The map reader and drawer on arbitrary maps. The first byte chooses how
// the rest is read: with bit 0 set, as a WAD file whose maps are found
// through its directory, each read from its lumps; clear, as the five lumps
// VERTEXES, LINEDEFS, SIDEDEFS, SECTORS and THINGS, each after a 16-bit
// length, in Hexen's format when bit 1 is set. The second byte chooses a
// zoom and a pan; every map is drawn fitted below its caption in the full
// view, and so moved in the computer map's.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/machine.h"
#include "zeb/view/map_directory.h"
#include "zeb/view/map_drawer.h"
#include "zeb/view/map_line.h"

namespace {

zeb::platform::HeadlessPresenter* presenter = nullptr;

void Draw(const zeb::LevelMap& map, uint8_t choice) {
  // Exactly a screen's bytes, so that a stray pixel is caught.
  std::vector<uint8_t> screen(zeb::kMapScreenWidth * zeb::kMapScreenHeight);
  const std::vector<std::string> caption = zeb::MapCaption(map, zeb::MapMode::kFullMap);
  for (const std::string& row : caption)
    if (row.size() > zeb::kMapCaptionColumns) std::abort();
  (void)zeb::MapCaption(map, zeb::MapMode::kComputerMap);
  const int rows = static_cast<int>(caption.size());
  const zeb::MapView fitted = zeb::FitMapView(map, rows);
  zeb::DrawLevelMap(map, fitted, zeb::kDoomMapColours, screen.data());
  const int steps = (choice & 31) - 8;
  const int pan = (choice >> 5) * 4000 - 14000;
  const zeb::MapView moved = zeb::PanMapView(map, zeb::ZoomMapView(map, fitted, steps, rows), pan, -pan / 3);
  zeb::DrawLevelMap(map, moved, zeb::kHereticMapColours, screen.data(), zeb::MapMode::kComputerMap);
}

// Five lumps, each as a copy of exactly its size.
void DrawLumps(const uint8_t* data, size_t size, zeb::MapFormat format, uint8_t choice) {
  std::vector<uint8_t> lumps[5];
  for (auto& lump : lumps) {
    if (size < 2) break;
    const size_t length = std::min<size_t>(zeb::platform::LoadLe16(data), size - 2);
    lump.assign(data + 2, data + 2 + length);
    data += 2 + length;
    size -= 2 + length;
  }
  Draw(zeb::ParseLevelMap("FUZZ", {{lumps[0]}, {lumps[1]}, {lumps[2]}, {lumps[3]}, {lumps[4]}, format}), choice);
}

void DrawWadMaps(const uint8_t* data, size_t size, uint8_t choice) {
  zeb::fuzz::InputAsFile("F.WAD", data, size);
  zeb::OpenWad = zeb::platform::DosFile::Open("F.WAD", "rb");
  if (!zeb::OpenWad) std::abort();
  zeb::QuietLoad = 1;
  zeb::ReadPNames = 0;
  zeb::ReadWadDirectory();
  for (int i = 0; i < zeb::EntryCount; ++i) {
    zeb::MapLocation where;
    if (!zeb::FindLevelMap(i, where)) continue;
    if (where.first > where.end || where.end > zeb::EntryCount) std::abort();
    // Each map once: from its marker, or its first lump when it has none.
    if (i == (where.marker >= 0 ? where.marker : where.first)) Draw(zeb::ReadLevelMap(where), choice);
  }
  zeb::OpenWad.reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  presenter = new zeb::platform::HeadlessPresenter;
  zeb::platform::Pc().SetPresenter(presenter);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] & 1)
    DrawWadMaps(data + 2, size - 2, data[1]);
  else
    DrawLumps(data + 2, size - 2, data[0] & 2 ? zeb::MapFormat::kHexen : zeb::MapFormat::kDoom, data[1]);
  return 0;
}
