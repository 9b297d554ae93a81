/*
 * Draws and drives the scrolling patch-name list. Each row shows the directory resource a name
 * stands for, or the stored name when it has none, with its size. The cursor row also gets the
 * resource's classification and a texture known to use it. RunPNamesList reads keys until it ends,
 * trying the editor's keys first, then movement, viewing, incremental search over SearchString and
 * marking. Marks are set on the directory entries themselves and counted in MarkedCount, so
 * callers read them after the loop.
 */
#include "zeb/texture/pnames_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zeb/browser/browser.h"
#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/machine.h"
#include "zeb/texture/list_rules.h"
#include "zeb/texture/texture_directory.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

constexpr int kBlack = 0, kLightGrey = 7, kWhite = 15;
constexpr int kEscape = 27, kReturn = 13, kBackspace = 8, kSpace = 32, kMinus = 45, kF2 = 60, kF10 = 68;

ListPosition Position() { return {ListTop, CursorRow, PNameCount}; }

// These are the ASCII ranges '!' to '9' and '_' to 'z', so capital letters never search.
bool IsSearchCharacter(int code) { return (code >= 33 && code <= 57) || (code >= 95 && code <= 122); }

// The directory entry a name stands for, or null.
WadDirEntry* ResourceOf(int k) {
  // Both checks are needed: resource is negative for names without a directory entry or marked
  // kDeletedPName.
  if (k < 0 || k >= PNameCount) return nullptr;
  const int resource = PNamesTable[static_cast<size_t>(k)].resource;
  if (resource < 0 || resource >= EntryCount) return nullptr;
  return &ResourceDirectory[static_cast<size_t>(resource)];
}

bool HasCursorEntry() {
  const int current = Position().Current();
  return current >= 0 && current < PNameCount;
}

void DrawLine(int row, int k, int background) {
  const WadDirEntry* entry = ResourceOf(k);
  PutNumber5(2, row, background, kWhite, static_cast<int16_t>(k + 1));
  // A name without a resource shows its own stored spelling.
  std::string name(entry ? entry->name : PNamesTable[static_cast<size_t>(k)].name);
  name.resize(14, ' ');
  PutText(7, row, background, kWhite, name.c_str());
  // A name without a resource has no size to show.
  if (entry)
    PutSize(16, row, background, kWhite, entry->size);
  else
    PutText(16, row, background, kWhite, "      ");
}

void ShowSearch() {
  PutText(27, 22, kBlack, kWhite, "           ");
  PutText(27, 22, kBlack, kWhite, SearchString);
}

void ToggleMark() {
  WadDirEntry* entry = ResourceOf(Position().Current());
  // Zero-size entries cannot be marked, and at most kMostMarks entries are marked at once.
  if (entry == nullptr || entry->size == 0) return;
  if (entry->mark) {
    entry->mark = 0;
    --MarkedCount;
  } else {
    if (MarkedCount >= kMostMarks) return;
    entry->mark = 1;
    ++MarkedCount;
  }
  Position().Down();
  DrawPNamesList();
}

void ViewCursorResource() {
  const WadDirEntry* entry = ResourceOf(Position().Current());
  if (entry == nullptr) return;
  const int32_t top = ListTop;
  // This shifts ListTop so that ListTop + CursorRow - 2 lands on the resource's directory index,
  // which ShowGraphic then shows. For example, resource 40 with CursorRow 5 gives ListTop 37. The
  // list's own top is restored afterwards.
  ListTop = static_cast<int32_t>(PNamesTable[static_cast<size_t>(Position().Current())].resource - CursorRow + 2);
  ShowGraphic();
  ListTop = top;
  DrawPNamesList();
}

// This is the texture directory's choice of patches: the list was opened from the texture view,
// not by the PNames editor.
bool PatchChoice() { return PNamesListMode && TextureViewMode && !PNamesEditMode; }

}  // namespace

void DrawPNamesList() {
  PutText(27, 22, kBlack, kWhite, SearchString);
  const int markBackground = Settings[kMarkingColor];
  // Screen rows 2 to 23 show list entries ListTop to ListTop + 21. Rows past the end are blanked.
  for (int row = 2; row <= 23; ++row) {
    const int k = ListTop + row - 2;
    if (k < 0 || k >= PNameCount) {
      PutText(2, row, kBlack, kWhite, "                    ");
      continue;
    }
    const WadDirEntry* entry = ResourceOf(k);
    DrawLine(row, k, entry && entry->mark ? markBackground : kBlack);
  }
  if (!HasCursorEntry()) return;
  const int current = Position().Current();
  // The cursor row is drawn a second time in light grey over its normal colouring.
  DrawLine(CursorRow, current, kLightGrey);
  const PNameEntry& name = PNamesTable[static_cast<size_t>(current)];
  if (ResourceOf(current) == nullptr) {
    // Nothing to classify: the panel shows no stale resource.
    PutText(27, 7, kBlack, kWhite, std::string(49, ' ').c_str());
    PutText(27, 8, kBlack, kWhite, std::string(49, ' ').c_str());
  } else {
    CurrentEntry = name.resource;
    ClassifyEntry();
  }
  // kNoTexture and indexes beyond the loaded texture list show no texture name.
  if (name.texture >= 0 && name.texture < kNoTexture && name.texture < TextureCount)
    PutText(55, 8, kBlack, kLightGrey, TextureTable[static_cast<size_t>(name.texture)].name);
}

void FindPName() {
  // The first name whose beginning matches the search wins. The list is redrawn even when nothing
  // matches.
  for (int i = 0; i < PNameCount; ++i) {
    if (NamePrefixEquals(PNamesTable[static_cast<size_t>(i)].name, SearchString, static_cast<size_t>(SearchLength))) {
      Position().PlaceFound(i);
      break;
    }
  }
  DrawPNamesList();
}

void RemoveDeletedPNames() {
  // remove_if keeps the surviving names in order. Entries past the new count are left in the
  // vector but are no longer counted.
  const auto kept = std::remove_if(PNamesTable.begin(), PNamesTable.begin() + PNameCount,
                                   [](const PNameEntry& e) { return e.resource == kDeletedPName; });
  PNameCount = static_cast<uint16_t>(kept - PNamesTable.begin());
}

void RunPNamesList() {
  auto& pc = platform::Pc();
  for (;;) {
    const int code = pc.ReadKey();
    if (code == 0) continue;
    // ESC clears every mark. The patch choice's F2 exit keeps them for the caller.
    if (code == kEscape) {
      UnmarkAll();
      break;
    }
    const bool hasEntry = HasCursorEntry();
    // The editor's keys are tested before movement and search. That way '-' and F10 delete and
    // save in the editor, and elsewhere fall through to search and clearing marks.
    if (code == kF2 && PNamesEditMode) {
      if (hasEntry) AddPNames();
    } else if (code == kF2 && PatchChoice()) {
      if (!hasEntry) continue;
      // The loop ends only with something marked; otherwise the user is told and the list stays.
      if (MarkedCount > 0) break;
      ShowMessage(message::kNoPnamesMarked);
      DrawPNamesList();
    } else if (code == kMinus && PNamesEditMode) {
      if (hasEntry) DeletePNames();
    } else if (code == kF10 && PNamesEditMode) {
      if (SavePNamesDialog()) break;
    } else if (Position().Move(code, true)) {
      DrawPNamesList();
    } else if (code == kReturn) {
      ViewCursorResource();
    } else if (IsSearchCharacter(code)) {
      // The search holds at most 8 characters, the length of a patch name.
      if (SearchLength >= 8) continue;
      SearchString[SearchLength++] = static_cast<char>(code);
      SearchString[SearchLength] = 0;
      ShowSearch();
      FindPName();
    } else if (code == kBackspace) {
      if (SearchLength == 0) continue;
      SearchString[--SearchLength] = 0;
      ShowSearch();
      // Backspacing to an empty search leaves the cursor where it is.
      if (SearchLength > 0) FindPName();
    } else if (code == kSpace && PNamesListMode) {
      ToggleMark();
    } else if (code == kF10 && PNamesListMode) {
      UnmarkAll();
      DrawPNamesList();
    }
  }
  // The search is cleared on every exit, so the next list starts without one.
  SearchString[0] = 0;
  SearchLength = 0;
}

}  // namespace zeb
