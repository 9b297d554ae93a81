/*
 * Loads the texture resource under the directory cursor and runs its browser: texture names with
 * the highlighted texture's size and patch count, a patch-list box, a composed view of the
 * texture, and entry points into the patch editor. LoadTextureResource reads the resource once to
 * fill TextureTable and to note in PNamesTable which texture uses each patch. After that, each
 * record is read again from the open WAD, bounded by resourceEnd, whenever it is shown or drawn.
 * The file-level state is shared with the other texture code and cleared by ResetTextureState.
 */
#include "zeb/texture/texture_directory.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zeb/browser/dispatched_commands.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/boxes.h"
#include "zeb/texture/list_rules.h"
#include "zeb/texture/patch_editor.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"
#include "zeb/view/graphics.h"

namespace zeb {

// TextureTable and TextureCount are valid for the resource at TextureResourceEntry. The size and
// patch-count globals hold the highlighted texture's values as last shown.
std::vector<TextureEntry> TextureTable;
char TextureLumpName[9] = {};
uint16_t TextureCount = 0;
int TextureResourceEntry = -1;
int32_t TextureListTop = 0;
int32_t TextureCursorRow = 2;
int16_t TextureWidth = 0;
int16_t TextureHeight = 0;
int16_t TexturePatchCount = 0;

namespace {

constexpr int kBlack = 0, kBlue = 1, kCyanText = 11, kLightGrey = 7, kWhite = 15;
constexpr int kEscape = 27, kReturn = 13, kBackspace = 8, kF1 = 59, kF2 = 60;
// A capital E: the lower-case letters search.
constexpr int kEditKey = 'E';
// Five columns of 13 give 65 slots. At most 64 names are drawn, and the last slot holds "..." only
// when at least 66 names would otherwise be needed.
constexpr int kShownPatchNames = 64;

// The end of the texture resource being shown, cut to the file, and the
// file's length, both taken when the resource is read (nothing writes the
// open WAD while the directory is open).
int64_t resourceEnd = 0;
int64_t wadLength = 0;
// A patch's bytes, read within the file's known length (DrawPicture would
// ask the file for its length each time); one buffer serves every patch.
const std::vector<uint8_t>& PatchBytes(int resource) {
  // The returned reference points at this one buffer, so each call overwrites the previous patch's
  // bytes.
  static std::vector<uint8_t> bytes;
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(resource)];
  const int64_t start = std::clamp<int64_t>(entry.offset, 0, wadLength);
  // A negative size counts as 0 and the span is cut to the file. For example, offset 900, size 200
  // and a 1000-byte file give 100 bytes.
  const int64_t end = std::clamp<int64_t>(start + std::max(entry.size, 0), start, wadLength);
  bytes.resize(static_cast<size_t>(end - start));
  // A short read shrinks the buffer to what was actually read.
  bytes.resize(OpenWad->ReadAt(start, bytes.data(), bytes.size()));
  return bytes;
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

ListPosition Position() { return {TextureListTop, TextureCursorRow, TextureCount}; }

bool IsSearchCharacter(int code) { return (code >= 33 && code <= 57) || (code >= 95 && code <= 122); }

std::string PaddedName(const char* name, int width) {
  // strnlen stops at 8, so a name filling all 8 bytes without a terminator is still cut correctly.
  std::string text(name, strnlen(name, 8));
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

// Notes, per patch, the last texture that uses it; returns how many
// textures have patch records beyond the resource.
int RecordPatchUse(const std::vector<uint8_t>& resource, int64_t base) {
  TextureRecord record;
  int cut = 0;
  for (uint16_t i = 0; i < TextureCount; ++i) {
    // Record offsets are file positions, and base is where the buffer starts in the file, so this
    // difference indexes the buffer.
    const int64_t at = TextureTable[i].offset - base;
    if (!ParseTextureRecord(resource.data() + at, static_cast<int64_t>(resource.size()) - at, record)) continue;
    cut += record.Cut();
    for (const PatchRecord& patch : record.patches)
      if (patch.patch < PNameCount) PNamesTable[patch.patch].texture = static_cast<int16_t>(i);
  }
  return cut;
}

}  // namespace

TextureLoad LoadTextureResource() {
  TextureLoad load;
  TextureCount = 0;
  resourceEnd = 0;
  wadLength = 0;
  // These resets come before the early return, so a failed load leaves an empty list and no stale
  // texture links.
  for (uint16_t p = 0; p < PNameCount; ++p) PNamesTable[p].texture = kNoTexture;
  if (!OpenWad || TextureResourceEntry < 0 || TextureResourceEntry >= EntryCount) return load;
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(TextureResourceEntry)];
  const ResourceSpan span = SpanInFile(*OpenWad, entry.offset, entry.size);
  wadLength = OpenWad->Length();
  // Read in one piece for the reading only; afterwards the records are read
  // from the file when needed.
  std::vector<uint8_t> resource;
  ReadSpan(*OpenWad, span, resource);
  // This is where the bytes actually read end, not the directory's size, so later record reads
  // stop there.
  resourceEnd = span.start + static_cast<int64_t>(resource.size());
  load.names = ParseTextureNames(resource, span.start, TextureTable);
  // The name table has to be parsed before RecordPatchUse, which walks TextureTable up to
  // TextureCount.
  TextureCount = load.names.count;
  load.cutRecords = RecordPatchUse(resource, span.start);
  return load;
}

namespace {

// Told once, as the resource is opened: what the list shows is all that
// could be read.
void ReportDamage(const TextureLoad& load) {
  const char* name = ResourceDirectory[static_cast<size_t>(TextureResourceEntry)].name;
  std::vector<std::string> lines = {std::string(name) + " is damaged:"};
  // The stored count is shown only when it is positive; otherwise just the number read is given.
  if (load.names.stored > 0)
    lines.push_back(std::to_string(load.names.count) + " of " + std::to_string(load.names.stored) + " textures read.");
  else
    lines.push_back(std::to_string(load.names.count) + " textures read.");
  if (load.cutRecords > 0)
    lines.push_back(std::to_string(load.cutRecords) + (load.cutRecords == 1 ? " patch list" : " patch lists") +
                    " cut short.");
  ShowMessageLines(lines);
  // The panel is redrawn because the message box covers part of it.
  DrawTexturePanel();
}

}  // namespace

namespace {

void DrawPanelFrame() {
  // Built once: the panel is drawn after every key.
  static const std::string kStatusBottom = "\300" + Repeat('\304', 51) + "\331";
  static const std::string kTitleRow = " \263" + Repeat(' ', 55) + "\263";
  static const std::string kKeyBoxTop = "\332" + Repeat('\304', 51) + "\277";
  static const std::string kBlank50 = Repeat(' ', 50), kBlank55 = Repeat(' ', 55), kBlank35 = Repeat(' ', 35);
  static const std::string kSearchTop = "\332" + Repeat('\304', 16) + "\277";
  static const std::string kSearchBottom = "\300" + Repeat('\304', 16) + "\331";
  static const std::string kSizeField = "Texture data [" + Repeat(' ', 35);
  PutText(2, 1, kBlue, kWhite, "Num  Name            \263");
  PutText(25, 9, kBlue, kWhite, kStatusBottom.c_str());
  PutText(22, 10, kBlue, kWhite, kTitleRow.c_str());
  PutText(39, 10, kBlue, kWhite, "Texture-Patch-Directory");
  PutText(25, 11, kBlue, kWhite, kKeyBoxTop.c_str());
  PutText(25, 17, kBlue, kWhite, kStatusBottom.c_str());
  for (int row = 12; row <= 16; ++row) {
    PutText(25, row, kBlue, kWhite, "\263");
    PutText(77, row, kBlue, kWhite, "\263");
  }
  PutText(26, 12, kBlue, kCyanText, " RET - View texture       Esc - Abort             ");
  PutText(26, 13, kBlue, kCyanText, " F1  - List patches       F2  - Add texture patch ");
  for (int row = 14; row <= 16; ++row) PutText(26, row, kBlue, kCyanText, kBlank50.c_str());
  PutText(26, 14, kBlue, kCyanText, " E   - Edit texture");
  for (int row = 18; row <= 19; ++row) PutText(24, row, kBlue, kWhite, kBlank55.c_str());
  PutText(25, 20, kBlue, kWhite, kSearchTop.c_str());
  PutText(25, 21, kBlue, kWhite, "\263");
  PutText(26, 21, kBlue, kCyanText, " Search string: ");
  PutText(42, 21, kBlue, kWhite, "\263");
  PutText(25, 22, kBlue, kWhite, "\263 ");
  PutText(27, 22, kBlack, kLightGrey, "              ");
  PutText(41, 22, kBlue, kWhite, " \263");
  PutText(25, 23, kBlue, kWhite, kSearchBottom.c_str());
  for (int row = 20; row <= 23; ++row) PutText(43, row, kBlue, kWhite, kBlank35.c_str());
  PutText(27, 22, kBlack, kWhite, SearchString);
  PutText(27, 7, kBlack, kWhite, "Type:");
  PutText(55, 7, kBlack, kWhite, "Patches:");
  PutText(27, 8, kBlack, kLightGrey, kSizeField.c_str());
  PutText(1, 1, kBlue, kBlue, " ");
}

void DrawTextureList() {
  for (int row = 2; row <= 23; ++row) {
    const int k = TextureListTop + row - 2;
    if (k < 0 || k >= TextureCount) {
      PutText(2, row, kBlack, kWhite, "                    ");
      continue;
    }
    PutNumber5(2, row, kBlack, kWhite, static_cast<int16_t>(k + 1));
    PutText(7, row, kBlack, kWhite, PaddedName(TextureTable[static_cast<size_t>(k)].name, 14).c_str());
    PutText(16, row, kBlack, kWhite, "      ");
  }
  if (!HasHighlightedTexture()) return;
  const int current = Position().Current();
  PutNumber5(2, TextureCursorRow, kLightGrey, kWhite, static_cast<int16_t>(current + 1));
  // The highlighted row redraws number and name in light grey over the plain row drawn above.
  PutText(7, TextureCursorRow, kLightGrey, kWhite, PaddedName(TextureTable[static_cast<size_t>(current)].name, 15).c_str());
}

// The highlighted texture's record, read afresh from the file.
bool ReadHighlighted(TextureRecord& record) {
  if (!HasHighlightedTexture()) return false;
  // resourceEnd keeps the read inside what was loaded, even if a record offset points past it.
  return ReadTextureRecord(*OpenWad, TextureTable[static_cast<size_t>(Position().Current())].offset, resourceEnd,
                           record);
}

void ShowHighlightedValues() {
  TextureRecord record;
  const bool present = ReadHighlighted(record);
  // The globals take the record's values before the check, so they are overwritten even when no
  // record could be read.
  TextureWidth = record.width;
  TextureHeight = record.height;
  TexturePatchCount = static_cast<int16_t>(record.storedPatchCount);
  PutText(27, 8, kBlack, kLightGrey, "Texture data [");
  if (!present) return;
  // Both numbers must fit three digits for the aligned fields. For example, 1024 by 128 is written
  // as "1024,128]" from column 41.
  if (TextureWidth < 1000 && TextureHeight < 1000) {
    PutNumber3(41, 8, kBlack, kLightGrey, TextureWidth);
    PutText(44, 8, kBlack, kLightGrey, ",");
    PutNumber3(45, 8, kBlack, kLightGrey, TextureHeight);
    PutText(48, 8, kBlack, kLightGrey, "]");
  } else {
    // Four digits do not fit the three-digit fields: the numbers follow
    // each other.
    const std::string size = std::to_string(TextureWidth) + "," + std::to_string(TextureHeight) + "]";
    PutText(41, 8, kBlack, kLightGrey, size.c_str());
  }
  PutNumber5(55, 8, kBlack, kLightGrey, TexturePatchCount);
}

void FindTexture() {
  for (int i = 0; i < TextureCount; ++i) {
    // This is the same prefix rule as the PNAMES list: the first match is placed and the whole
    // panel redrawn.
    if (NamePrefixEquals(TextureTable[static_cast<size_t>(i)].name, SearchString, static_cast<size_t>(SearchLength))) {
      Position().PlaceFound(i);
      break;
    }
  }
  DrawTexturePanel();
}

void EditSearchText(int code) {
  if (code == kBackspace) {
    // Backspace on an empty search and a ninth character are both ignored without a redraw.
    if (SearchLength == 0) return;
    SearchString[--SearchLength] = 0;
  } else {
    if (SearchLength >= 8) return;
    SearchString[SearchLength++] = static_cast<char>(code);
    SearchString[SearchLength] = 0;
  }
  PutText(27, 22, kBlack, kWhite, Repeat(' ', 11).c_str());
  PutText(27, 22, kBlack, kWhite, SearchString);
  // An emptied search leaves the cursor in place.
  if (SearchLength > 0) FindTexture();
}

void ListTexturePatches() {
  TextureRecord record;
  if (!ReadHighlighted(record)) return;
  PutText(25, 9, kBlue, kWhite, ("\303" + Repeat('\304', 51) + "\264").c_str());
  for (int row = 10; row <= 22; ++row) {
    PutText(25, row, kBlue, kWhite, "\263 ");
    PutText(27, row, kBlack, kWhite, Repeat(' ', 49).c_str());
    PutText(76, row, kBlue, kWhite, " \263");
  }
  PutText(25, 23, kBlue, kWhite, ("\300" + Repeat('\304', 51) + "\331").c_str());
  // Five columns of 13 fit the box; a longer list ends in "..." there.
  const size_t count = record.patches.size();
  for (size_t k = 0; k < count; ++k) {
    // Entry k goes to column 27 + 10 * (k / 13) and row 10 + k % 13. For example, k = 14 lands at
    // column 37, row 11.
    const int column = 27 + 10 * static_cast<int>(k / 13), row = 10 + static_cast<int>(k % 13);
    if (k == kShownPatchNames && count > kShownPatchNames + 1) {
      PutText(column, row, kBlack, kWhite, "...");
      break;
    }
    const uint16_t patch = record.patches[k].patch;
    // A number beyond the name list shows question marks instead of a name.
    PutText(column, row, kBlack, kWhite, patch < PNameCount ? PNamesTable[patch].name : "????????");
  }
  // The box stays until any key, then the normal panel is drawn over it.
  platform::Pc().ReadKey();
  DrawTexturePanel();
}

}  // namespace

void ResetTextureState() {
  TextureTable.clear();
  TextureCount = 0;
  TextureResourceEntry = -1;
  TextureListTop = 0;
  TextureCursorRow = 2;
  TextureWidth = TextureHeight = TexturePatchCount = 0;
  resourceEnd = 0;
  wadLength = 0;
}

bool HasHighlightedTexture() {
  const int current = Position().Current();
  // Requiring OpenWad here lets every caller that passes this check use the file without testing
  // it again.
  return OpenWad && current >= 0 && current < TextureCount;
}

bool ReadHighlightedTexture(TextureRecord& record) { return ReadHighlighted(record); }

const char* HighlightedTextureName() {
  return HasHighlightedTexture() ? TextureTable[static_cast<size_t>(Position().Current())].name : "";
}

void DrawTexturePanel() {
  DrawPanelFrame();
  DrawTextureList();
  ShowHighlightedValues();
}

bool ComposeTexture(uint8_t* dest) {
  TextureRecord record;
  if (!ReadHighlighted(record)) return false;
  const int width = record.width, height = record.height;
  // The texture is centred on a 320 by 200 screen. For example, 64 by 128 starts at x 128, y 36,
  // and an oversized texture gives negative origins.
  const int x0 = (320 - width) / 2, y0 = (200 - height) / 2;
  // clip keeps coordinates within int16_t so that large sizes cannot wrap when passed to the
  // drawing calls.
  auto clip = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  if (Settings[kWindowAndRealPalette] == 2) DrawPictureFrame(dest, clip(x0), clip(y0), clip(width), clip(height));
  // Patches are pictures whatever the resource under the cursor was taken for.
  const int16_t kind = GraphicKind;
  // GraphicKind is forced to 1 for the patches and restored afterwards, because the entry under
  // the cursor may have been classified as something else.
  GraphicKind = 1;
  for (const PatchRecord& patch : record.patches) {
    if (patch.patch >= PNameCount) continue;
    const int resource = PNamesTable[patch.patch].resource;
    // Patches whose number is outside the list, or whose name has no directory resource, are
    // skipped, leaving gaps in the picture.
    if (resource < 0 || resource >= EntryCount) continue;
    const std::vector<uint8_t>& lump = PatchBytes(resource);
    // The last two coordinates bound each patch to the texture's own rectangle, so parts past the
    // texture's edges are not drawn.
    DrawPictureData(lump.data(), static_cast<int32_t>(lump.size()), clip(x0), clip(y0), patch.x, patch.y,
                    clip(x0 + width - 1), clip(y0 + height - 1), dest);
  }
  GraphicKind = kind;
  return true;
}

void ViewTexture() {
  if (!HasHighlightedTexture()) return;
  auto& pc = platform::Pc();
  EnterGraphicsMode();
  LoadGamePalette();
  ComposeTexture(pc.vgaMemory);
  pc.ReadKey();
  LeaveGraphicsMode();
  DrawDirectoryScreen();
  DrawTexturePanel();
}

void OpenTextureDirectory() {
  TextureViewMode = 1;
  ShowNoticeBox("      Reading Texture Resources...      ");
  PutText(27, 22, kBlack, kWhite, Repeat(' ', 10).c_str());
  // The cursor entry is taken as the resource before loading, because LoadTextureResource reads
  // TextureResourceEntry.
  TextureResourceEntry = CurrentEntry;
  const TextureLoad load = LoadTextureResource();
  // The position is kept inside after the load because the new TextureCount can be smaller than
  // the old list.
  Position().KeepInside();
  DrawDirectoryScreen();
  DrawTexturePanel();
  // The damage report comes after the panel is drawn so it appears on top, and ReportDamage
  // redraws the panel once it is dismissed.
  if (load.Damaged()) ReportDamage(load);

  auto& pc = platform::Pc();
  for (;;) {
    const int code = pc.ReadKey();
    if (code == 0) continue;
    if (code == kEscape) break;
    if (Position().Move(code)) {
      DrawTexturePanel();
    } else if (code == kReturn) {
      ViewTexture();
    } else if (code == kF1) {
      ListTexturePatches();
    } else if (code == kF2) {
      if (HasHighlightedTexture()) EditNewTexture();
    } else if (code == kEditKey) {
      if (HasHighlightedTexture()) EditExistingTexture();
    } else if (code == kBackspace || IsSearchCharacter(code)) {
      EditSearchText(code);
    }
  }
  // Search and view mode are cleared on exit so the directory browser does not inherit them.
  SearchString[0] = 0;
  SearchLength = 0;
  TextureViewMode = 0;
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
