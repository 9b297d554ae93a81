/*
 * Runs the texture patch editor for new or existing textures through shared globals. The new path
 * asks for name and size, lets the user mark PNAMES patches, then runs the key loop that places
 * them on the canvas in WorkBufferA. The existing path refuses textures the editor cannot hold,
 * then loads the record's patches as placements. While editing, list line k and placement k
 * describe the same patch, so adding, removing and moving keep SelectedPatches and PlacedPatches
 * in step. Every way out passes through EndEditor, which clears marks and modes and redraws the
 * texture panel.
 */
#include "zeb/texture/patch_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zeb/browser/browser.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/boxes.h"
#include "zeb/texture/list_rules.h"
#include "zeb/texture/pnames_list.h"
#include "zeb/texture/texture_directory.h"
#include "zeb/texture/texture_writer.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"
#include "zeb/view/graphics.h"
#include "zeb/view/viewers.h"

namespace zeb {

// These are directory indices shown as list lines. While editing, entry k belongs to
// PlacedPatches[k].
std::vector<int> SelectedPatches;
PatchPlacement PlacedPatches[kMostPatches];
int16_t PlacedCount = 0;
int32_t PlacedBytes = 0;
// EditNewTexture sets this to 0, and LoadPlacements copies it from the record.
uint32_t NewTextureColumnDirectory = 0;

namespace {

constexpr int kBlack = 0, kBlue = 1, kMagenta = 5, kLightGrey = 7, kCyanText = 11, kWhite = 15;
constexpr int kEscape = 27, kReturn = 13, kSpace = 32, kMinus = 45, kF1 = 59, kF2 = 60, kF3 = 61, kF10 = 68;
constexpr int kMoveKeys[] = {'m', 'M'};
// 9600 is 30 × 320, the first byte of screen row 30. The positioning code copies the same span, so
// previews match.
constexpr int kCanvasStart = 9600, kCanvasWords = 23168;

// An existing texture is being edited: the list holds its placements, one
// line each, in drawing order.
bool editing = false;

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Built afresh on each call so count follows SelectedPatches as it changes. Writes reach ListTop
// and CursorRow through the references.
ListPosition Position() { return {ListTop, CursorRow, static_cast<int>(SelectedPatches.size())}; }

// A 45-character dialog row with labels placed at screen columns.
std::string DialogRow(int column1, const char* label1, int column2, const char* label2) {
  std::string row(45, ' ');
  // Row text starts at screen column 29 (box at 27, then margin and edge). A label at column 53
  // therefore lands at offset 24.
  row.replace(static_cast<size_t>(column1 - 29), std::strlen(label1), label1);
  row.replace(static_cast<size_t>(column2 - 29), std::strlen(label2), label2);
  return row;
}

void ShowField(int column, int row, const char* text) {
  // Blanks twelve columns first so a shorter value leaves no digits of the old one.
  PutText(column, row, kMagenta, kBlack, "            ");
  PutText(column, row, kMagenta, kBlack, text);
}

int16_t SizeFromText(const char* text, int most) {
  // Digits as far as they go; no number at all gives 0.
  const int16_t value = static_cast<int16_t>(std::strtol(text, nullptr, 10));
  // Out-of-range values become the limit: "300" for a width gives 256, and "-5" also gives 256.
  return value > most || value < 0 ? static_cast<int16_t>(most) : value;
}

const char* TextureExtension() {
  // Format settings 2 and 3 choose their own extensions; every other value gives the WAD one.
  switch (Settings[kPrimaryTextureFormat]) {
    case 2: return ".RAW";
    case 3: return ".TXT";
    default: return ".WAD";
  }
}

// Step 1: name, output file and size; false after ESC.
bool AskNameAndSize() {
  const std::string rows[] = {DialogRow(30, "Tex-Name:", 53, "Outfile:"), DialogRow(32, "Size X:", 54, "Size Y:")};
  const char* rowTexts[] = {rows[0].c_str(), rows[1].c_str()};
  ShowDialogBox(editing ? " Edit texture " : "", rowTexts, 2);
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 0);
  std::fill(WorkBufferB.begin(), WorkBufferB.end(), 0);
  const std::string name = HighlightedTextureName();
  // The name plus an extension is offered only until an outfile has been entered; afterwards the
  // stored name is reused.
  const std::string outfile = TextureOutfileName.empty() ? name + TextureExtension() : TextureOutfileName;
  std::snprintf(SecondFieldText, sizeof SecondFieldText, "%s", outfile.c_str());
  std::snprintf(FirstFieldText, sizeof FirstFieldText, "%s", name.c_str());
  PutNumber(39, 12, kMagenta, kBlack, TextureWidth);
  PutText(39, 11, kMagenta, kBlack, FirstFieldText);
  PutNumber(61, 12, kMagenta, kBlack, TextureHeight);
  PutText(61, 11, kMagenta, kBlack, SecondFieldText);
  // A negative result from either field ends the dialog with false before anything is stored.
  if (EditFirstField(39, 11, kMagenta, kBlack) < 0 || EditSecondField(61, 11, kMagenta, kBlack) < 0) return false;
  TextureOutfileName = SecondFieldText;
  // The two field buffers are reused for width and height text, so the name and outfile are saved
  // here and restored at the end. DrawEditTexts later reads the name from FirstFieldText.
  char keptName[sizeof FirstFieldText], keptOutfile[sizeof SecondFieldText];
  std::memcpy(keptName, FirstFieldText, sizeof keptName);
  std::memcpy(keptOutfile, SecondFieldText, sizeof keptOutfile);
  std::snprintf(FirstFieldText, sizeof FirstFieldText, "%d", TextureWidth);
  std::snprintf(SecondFieldText, sizeof SecondFieldText, "%d", TextureHeight);
  if (EditFirstField(39, 12, kMagenta, kBlack) < 0 || EditSecondField(61, 12, kMagenta, kBlack) < 0) return false;
  ParkCursor();
  NewTextureWidth = SizeFromText(FirstFieldText, kMostTextureWidth);
  NewTextureHeight = SizeFromText(SecondFieldText, kMostTextureHeight);
  ShowField(39, 12, std::to_string(NewTextureWidth).c_str());
  ShowField(61, 12, std::to_string(NewTextureHeight).c_str());
  std::memcpy(FirstFieldText, keptName, sizeof keptName);
  std::memcpy(SecondFieldText, keptOutfile, sizeof keptOutfile);
  return true;
}

// Step 2: the patches marked in the PNAMES list; false when none.
bool ChoosePatches() {
  // Clears earlier marks and shows the prompt until a key, then RunPNamesList lets the user mark
  // patches.
  UnmarkAll();
  DrawDirectoryScreen();
  ListTop = 0;
  CursorRow = 2;
  DrawPNamesList();
  const char* rows[] = {"   Now mark all resources (pnames) you want  ", "     for your new texture-patch. (max 64)    "};
  ShowDialogBox("", rows, 2);
  platform::Pc().ReadKey();
  DrawDirectoryScreen();
  DrawPNamesList();
  RunPNamesList();
  if (MarkedCount == 0) return false;
  SelectedPatches.clear();
  // Scanning by index keeps the chosen patches in directory order.
  for (int i = 0; i < EntryCount; ++i)
    if (ResourceDirectory[static_cast<size_t>(i)].mark) SelectedPatches.push_back(i);
  return true;
}

void DrawCanvasFrame() {
  // The frame is centred: 256 × 128 starts at (32, 36).
  DrawPictureFrame(WorkBufferA.data(), static_cast<int16_t>((320 - NewTextureWidth) / 2),
                   static_cast<int16_t>((200 - NewTextureHeight) / 2), NewTextureWidth, NewTextureHeight);
}

void ViewCanvas() {
  auto& pc = platform::Pc();
  EnterGraphicsMode();
  // Only the canvas rows reach video memory; the palette is then loaded and a key returns to text.
  CopyWords(WorkBufferA.data() + kCanvasStart, pc.vgaMemory + kCanvasStart, kCanvasWords);
  LoadGamePalette();
  pc.ReadKey();
  LeaveGraphicsMode();
  DrawDirectoryScreen();
}

void ListPlacedPatches() {
  PutText(25, 9, kBlue, kWhite, ("\303" + Repeat('\304', 51) + "\264").c_str());
  for (int row = 10; row <= 22; ++row) {
    PutText(25, row, kBlue, kWhite, "\263 ");
    PutText(27, row, kBlack, kWhite, Repeat(' ', 49).c_str());
    PutText(76, row, kBlue, kWhite, " \263");
  }
  PutText(25, 23, kBlue, kWhite, ("\300" + Repeat('\304', 51) + "\331").c_str());
  for (int k = 0; k < PlacedCount; ++k) {
    const int pname = PlacedPatches[k].pname;
    // Names fill columns of 13 rows, 10 columns apart: placement 14 goes to column 37, row 11. An
    // index outside PNAMES shows question marks.
    PutText(27 + 10 * (k / 13), 10 + k % 13, kBlack, kWhite,
            pname >= 0 && pname < PNameCount ? PNamesTable[static_cast<size_t>(pname)].name : "????????");
  }
  platform::Pc().ReadKey();
  DrawDirectoryScreen();
}

void ClearCanvas() {
  ShowNoticeBox("          Texture data cleared.         ");
  // Clears the canvas and counts, but SelectedPatches stays, so the chosen patches can be placed
  // again.
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 0);
  DrawCanvasFrame();
  PlacedCount = 0;
  PlacedBytes = 0;
  platform::Pc().ReadKey();
  DrawDirectoryScreen();
}

void ViewCursorPatch() {
  const int current = Position().Current();
  if (current < 0 || current >= static_cast<int>(SelectedPatches.size())) return;
  const int32_t top = ListTop;
  // ListTop is set so that ListTop + CursorRow - 2 equals the directory index: index 500 on row 5
  // gives 497. It is restored afterwards.
  ListTop = static_cast<int32_t>(SelectedPatches[static_cast<size_t>(current)] - CursorRow + 2);
  ShowGraphic();
  ListTop = top;
}

// M on a placement of the texture being edited: it leaves the canvas and is
// positioned afresh from where it stood, keeping its place in the drawing
// order; ESC leaves it where it was.
void MovePlacement(int k) {
  if (k < 0 || k >= PlacedCount || k >= static_cast<int>(SelectedPatches.size())) return;
  // The entry is copied first. ComposeCanvas(k) then draws every other placement, so the patch is
  // positioned over the rest.
  const WadDirEntry entry = ResourceDirectory[static_cast<size_t>(SelectedPatches[static_cast<size_t>(k)])];
  ComposeCanvas(k);
  int x = PlacedPatches[k].x, y = PlacedPatches[k].y;
  if (PositionPatch(entry, x, y)) {
    PlacedPatches[k].x = static_cast<int16_t>(x);
    PlacedPatches[k].y = static_cast<int16_t>(y);
  }
  // Redraws with the placement at its new position, or its old one after ESC.
  ComposeCanvas();
}

// "-" on a placement of the texture being edited: it goes, with its line.
void RemovePlacement(int k) {
  if (k < 0 || k >= PlacedCount || k >= static_cast<int>(SelectedPatches.size())) return;
  // The size is subtracted before the erase. The copy shifts later placements down one, keeping
  // drawing order, and KeepInside pulls the cursor onto the new last line when the last line went.
  PlacedBytes -= ResourceDirectory[static_cast<size_t>(SelectedPatches[static_cast<size_t>(k)])].size;
  std::copy(PlacedPatches + k + 1, PlacedPatches + PlacedCount, PlacedPatches + k);
  --PlacedCount;
  SelectedPatches.erase(SelectedPatches.begin() + k);
  Position().KeepInside();
  ComposeCanvas();
}

// SPACE while editing: the new placement gets a line of its own.
void AddPlacement() {
  const int current = Position().Current();
  const int before = PlacedCount;
  PlacePatch();
  // PlacePatch adds at most one placement and returns early for an invalid cursor, so a grown
  // count means current was valid. The new line then matches the new placement's number.
  if (PlacedCount > before) SelectedPatches.push_back(SelectedPatches[static_cast<size_t>(current)]);
}

// The title and key lines of the editing screen while an existing texture
// is edited: M and "-" in place of F3.
void DrawEditTexts() {
  char title[32];
  // %-8.8s pads or cuts the name to eight characters.
  std::snprintf(title, sizeof title, "Editing texture %-8.8s  [", FirstFieldText);
  PutText(34, 10, kBlue, kWhite, title);
  PutText(26, 13, kBlue, kCyanText, " F1    - List patches    M   - Move patch         ");
  PutText(26, 15, kBlue, kCyanText, " -     - Remove patch                             ");
}

// Step 3: the key loop over the chosen patches, or over the placements of
// the texture being edited.
void PlacePatches() {
  if (editing) {
    // Editing shows the loaded placements; a new texture starts from an empty frame with zero
    // counts.
    ComposeCanvas();
  } else {
    DrawCanvasFrame();
    PlacedCount = 0;
    PlacedBytes = 0;
  }
  ListTop = 0;
  CursorRow = 2;
  PNamesListMode = 0;
  PatchEditMode = 1;
  DrawDirectoryScreen();
  auto& pc = platform::Pc();
  for (;;) {
    // The panel is drawn before each key, which sets the picture size PlacePatch reads for the
    // cursor's entry.
    DrawPatchPanel();
    const int code = pc.ReadKey();
    if (code == kEscape) return;
    // Movement keys are handled first, so a key Move accepts never reaches the switch.
    if (Position().Move(code)) continue;
    switch (code) {
      case kF10:
        // F10 with nothing placed shows a message and stays; otherwise the texture is saved and
        // the loop ends.
        if (PlacedCount == 0) {
          ShowMessage(message::kNoTextureEdited);
          break;
        }
        SaveTextureData();
        return;
      case kF2: ViewCanvas(); break;
      case kF1: ListPlacedPatches(); break;
      case kF3:
        // F3 does nothing while editing; the edit texts offer M and "-" instead.
        if (!editing) ClearCanvas();
        break;
      case kReturn: ViewCursorPatch(); break;
      case kSpace:
        if (editing)
          AddPlacement();
        else
          PlacePatch();
        break;
      case kMinus:
        if (editing) RemovePlacement(Position().Current());
        break;
      default:
        if (editing && std::find(std::begin(kMoveKeys), std::end(kMoveKeys), code) != std::end(kMoveKeys))
          MovePlacement(Position().Current());
        break;
    }
  }
}

// Why an existing texture cannot be edited, or nothing: the editor's canvas
// and limits, and patches it cannot draw.
std::vector<std::string> EditRefusal(const TextureRecord& record) {
  const std::string name = HighlightedTextureName();
  // Checks run in order, and the first failing one gives the two lines shown.
  if (record.Cut()) return {name + "'s patch list is cut short:", "it cannot be edited whole."};
  if (record.width < 0 || record.width > kMostTextureWidth || record.height < 0 || record.height > kMostTextureHeight)
    return {name + " is " + std::to_string(record.width) + " x " + std::to_string(record.height) + ": the editor",
            "takes textures up to " + std::to_string(kMostTextureWidth) + " x " + std::to_string(kMostTextureHeight) +
                "."};
  if (record.patches.size() > kMostPatches)
    return {name + " has " + std::to_string(record.patches.size()) + " patches:",
            "the editor takes at most " + std::to_string(kMostPatches) + "."};
  for (const PatchRecord& patch : record.patches) {
    if (patch.patch >= PNameCount)
      return {name + ": patch number " + std::to_string(patch.patch), "is not in PNAMES."};
    const PNameEntry& pname = PNamesTable[patch.patch];
    // The patch is named in PNAMES, but no directory entry backs it.
    if (pname.resource < 0 || pname.resource >= EntryCount)
      return {name + ": patch " + pname.name, "is not in the WAD."};
  }
  // An empty result means the texture can be edited.
  return {};
}

// The texture's patches as placements, each with its line in the list.
void LoadPlacements(const TextureRecord& record) {
  SelectedPatches.clear();
  PlacedCount = 0;
  PlacedBytes = 0;
  NewTextureColumnDirectory = record.columnDirectory;
  // This relies on EditRefusal having checked the patch count and every index, so the array and
  // tables are indexed within range.
  for (const PatchRecord& patch : record.patches) {
    const int resource = PNamesTable[patch.patch].resource;
    PlacedPatches[PlacedCount++] = {static_cast<int16_t>(patch.patch), patch.x, patch.y, patch.stepDir, patch.colormap};
    PlacedBytes += ResourceDirectory[static_cast<size_t>(resource)].size;
    SelectedPatches.push_back(resource);
  }
}

// On every way out of the editor.
void EndEditor() {
  PatchEditMode = 0;
  PNamesListMode = 0;
  MarkedCount = 0;
  UnmarkAll();
  SelectedPatches.clear();
  DrawDirectoryScreen();
  DrawTexturePanel();
}

}  // namespace

void DrawPatchPanel() {
  if (editing) DrawEditTexts();
  PutText(27, 22, kBlack, kWhite, SearchString);
  const int count = static_cast<int>(SelectedPatches.size());
  auto line = [&](int row, int k, int background) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(SelectedPatches[static_cast<size_t>(k)])];
    PutNumber5(2, row, background, kWhite, static_cast<int16_t>(k + 1));
    // Padded to 14 characters so a shorter name overwrites a longer one.
    std::string name(entry.name);
    name.resize(14, ' ');
    PutText(7, row, background, kWhite, name.c_str());
    PutSize(16, row, background, kWhite, entry.size);
  };
  for (int row = 2; row <= 23; ++row) {
    const int k = ListTop + row - 2;
    // Rows past the list are blanked across 20 columns.
    if (k < 0 || k >= count)
      PutText(2, row, kBlack, kWhite, Repeat(' ', 20).c_str());
    else
      line(row, k, kBlack);
  }
  const int current = Position().Current();
  // The cursor's line is drawn again in light grey over its plain form.
  if (current >= 0 && current < count) line(CursorRow, current, kLightGrey);
  PutText(27, 20, kBlue, kWhite, "Used patches:");
  PutNumber(40, 20, kBlue, kWhite, PlacedCount);
  PutText(53, 20, kBlue, kWhite, "Used kb (max 64):");
  PutSize(70, 20, kBlue, kWhite, PlacedBytes);
  if (current >= 0 && current < count) {
    CurrentEntry = SelectedPatches[static_cast<size_t>(current)];
    // Classifying the cursor's entry sets the picture size that PlacePatch reads.
    ClassifyEntry();
  }
}

void EditNewTexture() {
  MarkedCount = 0;
  PNamesListMode = 1;
  TextureViewMode = 1;
  SearchString[0] = 0;
  SearchLength = 0;
  PlacedCount = 0;
  NewTextureColumnDirectory = 0;
  // && stops at ESC in the dialog or at an empty marking; EndEditor runs either way.
  if (AskNameAndSize() && ChoosePatches()) PlacePatches();
  EndEditor();
}

void EditExistingTexture() {
  TextureRecord record;
  // A texture that cannot be read returns before any state is changed.
  if (!ReadHighlightedTexture(record)) return;
  const std::vector<std::string> refusal = EditRefusal(record);
  if (!refusal.empty()) {
    ShowMessageLines(refusal);
    DrawTexturePanel();
    return;
  }
  MarkedCount = 0;
  TextureViewMode = 1;
  SearchString[0] = 0;
  SearchLength = 0;
  PlacedCount = 0;
  // Set before the dialog so it shows the edit title, and cleared again on both outcomes.
  editing = true;
  if (AskNameAndSize()) {
    // Placements load only after the dialog succeeds, so ESC leaves nothing loaded.
    LoadPlacements(record);
    PlacePatches();
  }
  editing = false;
  EndEditor();
}

}  // namespace zeb
