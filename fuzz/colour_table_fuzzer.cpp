// The palette and colour-map readers and screens on lumps of any size. The
// first byte chooses how the rest is read: with bit 0 set, as a WAD file
// whose entries are each read as palettes and as colour maps (entries may
// reach outside the file), with the colour maps' palette looked up in its
// directory; clear, as one lump, palettes with bit 1 set, else colour maps.
// The second byte chooses the table shown besides the first and the last;
// every screen is drawn into exactly a screen's bytes and every image
// encoded as a PNG.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/core/wad_directory.h"
#include "zeb/image/png_writer.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"
#include "zeb/view/colour_table_lumps.h"
#include "zeb/view/colour_tables.h"

namespace {

zeb::platform::HeadlessPresenter* presenter = nullptr;

void Encode(const zeb::TableImage& image) {
  if (image.bitmap.size() != 320u * static_cast<size_t>(image.height)) std::abort();
  zeb::PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.palette = image.palette;
  std::vector<uint8_t> png;
  if (!zeb::EncodePng(image.bitmap.data(), picture, png)) std::abort();
}

void Show(const zeb::ColourTables& tables, uint8_t choice, const uint8_t* palette8) {
  if (tables.bytes.size() != tables.count * zeb::TableBytes(tables.kind)) std::abort();
  if (tables.stray >= zeb::TableBytes(tables.kind)) std::abort();
  std::vector<uint8_t> screen(320 * 200);
  zeb::TableImage image;
  for (size_t shown : {size_t{0}, tables.count - 1, static_cast<size_t>(choice)}) {
    if (tables.kind == zeb::ColourTableKind::kPalettes) {
      zeb::DrawPaletteScreen(tables, shown, screen.data());
      if (zeb::MakePaletteImage(tables, shown, image) != (shown < tables.count)) std::abort();
      if (shown < tables.count) Encode(image);
    } else {
      zeb::DrawColourMapScreen(tables, shown, palette8, screen.data());
      if (shown < tables.count) {
        const zeb::ColourMapRows rows = zeb::LayOutColourMapRows(tables.count, shown);
        if (shown < rows.first || shown >= rows.first + rows.shown) std::abort();
      }
    }
  }
  if (tables.kind == zeb::ColourTableKind::kColourMaps && zeb::MakeColourMapImage(tables, palette8, image))
    Encode(image);
}

void ShowWadEntries(const uint8_t* data, size_t size, uint8_t choice) {
  zeb::fuzz::InputAsFile("F.WAD", data, size);
  zeb::OpenWad = zeb::platform::DosFile::Open("F.WAD", "rb");
  if (!zeb::OpenWad) std::abort();
  zeb::QuietLoad = 1;
  zeb::ReadPNames = 0;
  zeb::ReadWadDirectory();
  uint8_t palette8[768];
  zeb::PaletteForColourMaps(palette8);
  // The directory's first entries stand for the rest of a long one.
  for (int i = 0; i < zeb::EntryCount && i < 16; ++i) {
    Show(zeb::ReadColourTablesOfEntry(i, zeb::ColourTableKind::kPalettes), choice, palette8);
    Show(zeb::ReadColourTablesOfEntry(i, zeb::ColourTableKind::kColourMaps), choice, palette8);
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
  if (data[0] & 1) {
    ShowWadEntries(data + 2, size - 2, data[1]);
    return 0;
  }
  const zeb::ColourTableKind kind =
      data[0] & 2 ? zeb::ColourTableKind::kPalettes : zeb::ColourTableKind::kColourMaps;
  // Colour maps in a palette of their own bytes where there are enough.
  uint8_t palette8[768] = {};
  for (size_t i = 0; i < sizeof palette8 && i + 2 < size; ++i) palette8[i] = data[size - 1 - i];
  Show(zeb::ReadColourTables(kind, "FUZZ", data + 2, size - 2), data[1], palette8);
  return 0;
}
