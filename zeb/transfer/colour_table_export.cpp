// F3 on a palette or colour-map lump: a PNG of what its viewer shows, in the
// lump's own 8-bit colours.
#include <string>

#include "zeb/browser/classify.h"
#include "zeb/browser/dispatched_commands.h"
#include "zeb/core/globals.h"
#include "zeb/image/png_writer.h"
#include "zeb/image/wad_palette.h"
#include "zeb/transfer/resource_output.h"
#include "zeb/transfer/transfer_dialogs.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"
#include "zeb/view/colour_table_lumps.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kBlack = 0;

// The lump's name with the palette's number, kept within 8 characters.
std::string PaletteFileName(int shown) {
  std::string name = ProposedFileName(CurrentEntry, "");
  const std::string number = std::to_string(shown);
  if (name.size() + number.size() > 8) name.resize(8 - number.size());
  return name + number + ".PNG";
}

bool MakeImage(const ColourTables& tables, int shown, TableImage& image) {
  if (tables.kind == ColourTableKind::kPalettes) return MakePaletteImage(tables, static_cast<size_t>(shown), image);
  // In the palette every PNG of the WAD carries; the screen shows the DAC's.
  const Palette8 palette8 = WadPalette();
  return MakeColourMapImage(tables, palette8.data(), image);
}

}  // namespace

void ExportColourTable(int shown) {
  const ColourTableKind kind = ColourTableFlag == 2 ? ColourTableKind::kColourMaps : ColourTableKind::kPalettes;
  DrawTransferBox(11, "Export PNG", {LabelLine("Outfile:", "").c_str()});
  SetField(FirstFieldText,
           kind == ColourTableKind::kPalettes ? PaletteFileName(shown) : ProposedFileName(CurrentEntry, ".PNG"));
  PutText(39, 12, kMagenta, kBlack, FirstFieldText);
  if (MarkedCount == 0 && EditFirstField(39, 12, kMagenta, kBlack) < 0) {
    RedrawDirectory();
    return;
  }
  const ColourTables tables = ReadColourTablesOfEntry(CurrentEntry, kind);
  TableImage image;
  if (!MakeImage(tables, shown, image)) {
    RedrawDirectory();
    if (tables.count == 0)
      ShowMessageLines({tables.lumpName + " holds no whole " +
                        (kind == ColourTableKind::kPalettes ? "palette." : "colour map.")});
    else
      ShowMessageLines({"More colour maps than a picture", "of 200 rows can hold."});
    return;
  }
  // An export named as the open WAD would cut it to nothing before reading.
  bool written = !IsOpenWad(FirstFieldText);
  if (written) {
    PngPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.palette = image.palette;
    written = WritePngFile(FirstFieldText, image.bitmap.data(), picture);
  }
  RedrawDirectory();
  if (!written) ShowMessage(message::kErrorWriting);
}

}  // namespace zeb
